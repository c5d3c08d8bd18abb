// SPDX-License-Identifier: MIT
// The PC's sixteen colours on a terminal: the colour depth it can show, and how an attribute
// looks there.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/pc/sgr_colours.h"

namespace kib::terminal {

// What the terminal can show, from TERM and COLORTERM.
ColourDepth colour_depth_for(std::string_view term, std::string_view colorterm);

// How an attribute looks while bit 7 blinks: foreground 0-15, background 0-7.
inline int foreground_of(std::uint8_t attr) {
  return attr & 0x0F;
}
inline int background_of(std::uint8_t attr) {
  return (attr >> 4) & 0x07;
}
inline bool blinks(std::uint8_t attr) {
  return (attr & 0x80) != 0;
}
// The background 0-15 of an attribute whose bit 7 selects a bright one (blinking off).
inline int painted_background_of(std::uint8_t attr) {
  return attr >> 4;
}

}  // namespace kib::terminal
