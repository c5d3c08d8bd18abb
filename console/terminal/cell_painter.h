// SPDX-License-Identifier: MIT
// Writes cells to the terminal: the colour changes a cell needs, then its glyph.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/colour_plane.h"
#include "console/terminal/colour.h"

namespace kib::terminal {

class CellPainter {
 public:
  explicit CellPainter(ColourDepth depth);

  // The terminal's colours are unknown (after a reset): the next cell sets both.
  void forget() { foreground_ = background_ = kUnknown; }
  // Appends the SGR the cell's colours need and its glyph. Bits 4-7 of `attr` are the
  // background 0-15: blinking is resolved by the caller and drawn, never asked of the terminal.
  // A half of `pair` that has a colour of its own shows it instead of the attribute's.
  void paint(std::string& out, std::uint8_t code, std::uint8_t attr, ColourPair pair = {});

 private:
  // What a half shows: PC colour 0-15, or a colour of its own (OwnColour, above 15).
  using Shown = std::uint32_t;
  static constexpr Shown kUnknown = ~Shown{0};
  void append_half(std::string& out, Shown colour, bool background) const;

  ColourDepth depth_;
  // The SGR parameters of each PC colour, worked out once.
  std::array<std::string, 16> foregrounds_;
  std::array<std::string, 16> backgrounds_;
  Shown foreground_ = kUnknown;
  Shown background_ = kUnknown;
};

}  // namespace kib::terminal
