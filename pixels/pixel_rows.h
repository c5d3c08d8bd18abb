// SPDX-License-Identifier: MIT
// A picture as pixels, a scanline at a time: the font's glyphs in the VGA's sixteen colours,
// one palette index of 4 bits a pixel, two pixels a byte (the left one in the high half). A
// picture with colours of its own takes the smallest form that holds every colour it shows:
// 4-bit or 8-bit indexes into a palette of those colours, or red, green and blue bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "console/pc/vga_palette.h"
#include "pixels/picture.h"
#include "pixels/psf_font.h"

namespace kib {

struct PixelLayout {
  int cell_width = 8;  // 8, or 9 for the VGA's nine-pixel cells
  int scale = 1;       // each pixel repeated scale x scale times, 1 to 4
};

enum class PixelFormat { kIndexed4, kIndexed8, kRgb };

class PixelRows {
 public:
  PixelRows(const Picture& picture, const Font& font, PixelLayout layout);

  std::size_t width() const { return width_; }
  std::size_t height() const { return picture_.rows() * kGlyphHeight * layout_.scale; }
  const PixelLayout& layout() const { return layout_; }
  PixelFormat format() const { return format_; }
  // The colours the indexes stand for (none for kRgb).
  const std::vector<Rgb>& palette() const { return palette_; }
  std::size_t scanline_bytes() const {
    switch (format_) {
      case PixelFormat::kIndexed4:
        return (width_ + 1) / 2;
      case PixelFormat::kIndexed8:
        return width_;
      case PixelFormat::kRgb:
        break;
    }
    return 3 * width_;
  }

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
  void own_colours(std::size_t r, int glyph_y, std::uint8_t* out) const;
  void choose_format();
  OwnColour shown(std::uint8_t pc_colour, OwnColour own) const;

  const Picture& picture_;
  const Font& font_;
  PixelLayout layout_;
  std::size_t width_;
  // For a glyph row's byte: a nibble of ones under each set bit, in the order the four bytes of
  // a cell lie in memory, the leftmost pixel in the high nibble of the first.
  std::array<std::uint32_t, 256> set_nibbles_{};
  // The cells of the text row the last scanline was drawn from, which its other scanlines share.
  mutable std::vector<RowCell> row_cells_;
  mutable std::size_t decoded_row_ = static_cast<std::size_t>(-1);
  // One palette index a pixel, for the layouts drawn a pixel at a time.
  mutable std::vector<std::uint8_t> indexes_;
  PixelFormat format_ = PixelFormat::kIndexed4;
  std::vector<Rgb> palette_;
  // With colours of its own: the palette index of each colour shown.
  std::unordered_map<OwnColour, std::uint8_t> index_of_;
  mutable std::vector<OwnColour> pixel_colours_;
};

}  // namespace kib
