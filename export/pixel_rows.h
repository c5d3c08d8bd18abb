// SPDX-License-Identifier: MIT
// A picture as pixels: the font's glyphs in the VGA's sixteen colours, one palette index of 4
// bits a pixel, two pixels a byte (the left one in the high half), a scanline at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "export/picture.h"
#include "export/psf_font.h"

namespace kib {

struct PixelLayout {
  int cell_width = 8;  // 8, or 9 for the VGA's nine-pixel cells
  int scale = 1;       // each pixel repeated scale x scale times, 1 to 4
};

class PixelRows {
 public:
  PixelRows(const Picture& picture, const Font& font, PixelLayout layout);

  std::size_t width() const { return width_; }
  std::size_t height() const { return picture_.rows() * kGlyphHeight * layout_.scale; }
  std::size_t scanline_bytes() const { return (width_ + 1) / 2; }
  const PixelLayout& layout() const { return layout_; }

  // Fills `out` (scanline_bytes() of it) with scanline y, 0 at the top.
  void scanline(std::size_t y, std::uint8_t* out) const;

 private:
  // A cell of the text row being drawn: its glyph, and its colours in every nibble of a word.
  struct RowCell {
    const std::uint8_t* glyph;
    std::uint32_t background;
    std::uint32_t foreground_change;  // the foreground's nibbles xor the background's
    bool ninth_repeats_eighth;        // in nine-pixel cells
  };
  void decode_row(std::size_t text_row) const;
  void unscaled_eight(int glyph_y, std::uint8_t* out) const;
  void unscaled_nine(int glyph_y, std::uint8_t* out) const;
  void any_layout(std::span<const std::uint8_t> row, int glyph_y, std::uint8_t* out) const;

  const Picture& picture_;
  const Font& font_;
  PixelLayout layout_;
  std::size_t width_;
  // For a glyph row's byte: a nibble of ones under each set bit, in the order the four bytes of
  // a cell lie in memory, the leftmost pixel in the high nibble of the first.
  std::array<std::uint32_t, 256> set_nibbles_{};
  // The cells of the text row the last scanline was drawn from, which its other scanlines share.
  mutable std::array<RowCell, kScreenCols> row_cells_{};
  mutable std::size_t decoded_row_ = static_cast<std::size_t>(-1);
  // One palette index a pixel, for the layouts drawn a pixel at a time.
  mutable std::vector<std::uint8_t> indexes_;
};

}  // namespace kib
