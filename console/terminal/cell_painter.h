// SPDX-License-Identifier: MIT
// Writes cells to the terminal: the colour changes a cell needs, then its glyph.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/terminal/colour.h"

namespace kib::terminal {

class CellPainter {
 public:
  explicit CellPainter(ColourDepth depth);

  // The terminal's colours are unknown (after a reset): the next cell sets both.
  void forget() { foreground_ = background_ = -1; }
  // Appends the SGR the cell's colours need and its glyph. Bits 4-7 of `attr` are the
  // background 0-15: blinking is resolved by the caller and drawn, never asked of the terminal.
  void paint(std::string& out, std::uint8_t code, std::uint8_t attr);

 private:
  // The SGR parameters of each colour, worked out once.
  std::array<std::string, 16> foregrounds_;
  std::array<std::string, 16> backgrounds_;
  int foreground_ = -1;
  int background_ = -1;
};

}  // namespace kib::terminal
