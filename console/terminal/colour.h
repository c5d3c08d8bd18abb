// SPDX-License-Identifier: MIT
// The PC's sixteen colours on a terminal: exactly in 24-bit colour, else the nearest of the
// 256-colour palette, else the terminal's own sixteen ANSI colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/pc/vga_palette.h"

namespace kib::terminal {

enum class ColourDepth { kTrueColour, k256, k16 };

// What the terminal can show, from TERM and COLORTERM.
ColourDepth colour_depth_for(std::string_view term, std::string_view colorterm);

// ANSI colour 0-15 for PC colour 0-15: the two number blue and red the other way round.
int ansi_colour(int pc_colour);
// The entry of the 256-colour palette's cube and grey ramp (16-255) nearest to `colour`;
// entries 0-15 are left out because every terminal sets them its own way.
int nearest_256(Rgb colour);

// Appends the SGR parameters that select PC colour 0-15 as foreground or background, such as
// "38;2;170;0;0", "48;5;124" or "91".
void append_colour(std::string& out, ColourDepth depth, int pc_colour, bool background);

// How an attribute looks: foreground 0-15, background 0-7; bit 7 blinks, never brightens.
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
