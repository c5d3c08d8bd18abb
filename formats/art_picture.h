// SPDX-License-Identifier: MIT
// A picture decoded from one of the binary art formats: rows of cells at a width, and what the
// file brings of its own (font, palette, iCE mode). What the viewer and the export draw.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kib {

// The widest picture kept: cells of a wider file past this column are left out.
inline constexpr std::size_t kArtMaxColumns = 1000;
// The most rows a picture holds; rows past it are left out.
inline constexpr std::size_t kArtMaxRows = 65535;

struct ArtRgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  bool operator==(const ArtRgb&) const = default;
};

struct ArtRgbPair {
  ArtRgb fore;
  ArtRgb back;
  bool operator==(const ArtRgbPair&) const = default;
};

// One character cell: the glyph's code and the PC attribute, as the file gives them, and the
// 24-bit colours of formats that give their own.
struct ArtCell {
  std::uint8_t glyph = ' ';
  std::uint8_t attribute = 0x07;
  std::optional<ArtRgbPair> rgb;
  bool operator==(const ArtCell&) const = default;
};

// A file's own font: `height` bytes a glyph, one byte a pixel row (bit 7 leftmost), top row
// first, glyph after glyph.
struct ArtFont {
  int height = 16;
  int glyph_count = 256;  // 256, or 512 when attribute bit 3 selects the second set
  std::vector<std::uint8_t> bytes;
  bool operator==(const ArtFont&) const = default;
};

// The sixteen colours, in the PC's order, as 8-bit components.
using ArtPalette = std::array<ArtRgb, 16>;

struct ArtPicture {
  std::size_t width = 0;  // columns of every row
  // Top row first. A row may end before the width: the cells past its end are blank.
  std::vector<std::vector<ArtCell>> rows;
  std::optional<ArtFont> font;
  std::optional<ArtPalette> palette;
  bool ice = false;        // attribute bit 7 brightens the background instead of blinking
  bool width_cut = false;  // the file was wider than kArtMaxColumns and is cut to it

  // The cell at a row and column of the picture: blank past a row's end or outside.
  const ArtCell& cell(std::size_t row, std::size_t column) const;
};

// The glyph of `font` that a cell shows: in 512-glyph mode attribute bit 3 selects the
// second set.
std::size_t font_glyph(const ArtCell& cell, const ArtFont& font);

// A VGA palette component of 6 bits (its upper two bits ignored, as the DAC ignores them)
// widened to 8 bits, so that 0 stays 0 and 63 becomes 255.
std::uint8_t widen_vga_component(std::uint8_t value);

}  // namespace kib
