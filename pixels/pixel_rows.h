// SPDX-License-Identifier: MIT
// A picture as pixels, a scanline at a time: the font's glyphs (a cell as tall as the font's
// glyphs) in the VGA's sixteen colours,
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

// Which phase of their blinking the blinking cells (attribute bit 7 without iCE) are drawn
// in: shown, or hidden, their glyph drawn in the background colour. Both phases of a picture
// share one palette and one format.
enum class BlinkPhase { kShown, kHidden };

// The colours of a cell's attribute, as the picture draws them.
struct CellColours {
  std::uint8_t foreground;
  std::uint8_t background;
  bool blinks;  // bit 7 blinks, without iCE
};
// Bit 7 brightens the background with iCE and blinks without; with 512 glyphs bit 3 selects
// the glyph set and the foreground is one of the eight colours 0 to 7.
CellColours colours_of(std::uint8_t attribute, bool ice, bool second_set_bit);

class PixelRows {
 public:
  PixelRows(const Picture& picture, const Font& font, PixelLayout layout,
            BlinkPhase phase = BlinkPhase::kShown);

  std::size_t width() const { return width_; }
  std::size_t height() const {
    return picture_.rows() * static_cast<std::size_t>(font_.height * layout_.scale);
  }
  int glyph_height() const { return font_.height; }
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
  // The colours of an attribute, in every nibble of a word.
  struct ColourWords {
    std::uint32_t background;
    std::uint32_t foreground_change;  // the foreground's nibbles xor the background's
  };
  // A cell of the text row being drawn: its glyph, and its colours.
  struct RowCell {
    const std::uint8_t* glyph;
    ColourWords colours;
    bool ninth_repeats_eighth;  // in nine-pixel cells
  };
  void decode_row(std::size_t text_row) const;
  void unscaled_eight(int glyph_y, std::uint8_t* out) const;
  void unscaled_nine(int glyph_y, std::uint8_t* out) const;
  void any_layout(std::span<const std::uint8_t> row, int glyph_y, std::uint8_t* out) const;
  void own_colours(std::size_t r, int glyph_y, std::uint8_t* out) const;
  void choose_format();
  OwnColour shown(std::uint8_t pc_colour, OwnColour own) const;
  // The colours a cell is drawn in, in the phase drawn.
  CellColours drawn_colours(std::uint8_t attribute) const;
  const std::uint8_t* glyph_rows(std::uint8_t code, std::uint8_t attribute) const {
    return font_.glyph(font_.glyph_of(code, attribute));
  }

  const Picture& picture_;
  const Font& font_;
  PixelLayout layout_;
  BlinkPhase phase_;
  std::size_t width_;
  // The colour words of each attribute, as drawn_colours gives its colours.
  std::array<ColourWords, 256> colour_words_{};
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
