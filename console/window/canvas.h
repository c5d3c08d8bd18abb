// SPDX-License-Identifier: MIT
// The shown part of the page as pixels, one 32-bit word a pixel (FFh, red, green, blue from
// the high byte down), painted a cell at a time: only the cells whose look changed since the
// last paint, as the cell cache tells. Glyphs come from the face's font; colours from the
// VGA's palette, or the cell's own 24-bit colours.
#pragma once

#include <cstdint>
#include <vector>

#include "console/colour_plane.h"
#include "console/pc/cell_cache.h"
#include "console/screen.h"
#include "console/window/window_layout.h"
#include "pixels/psf_font.h"

namespace kib::window {

// The glyphs a page is drawn with: a font of 256 or 512 glyphs 8 pixels wide, and cells of 8
// or 9 pixels; in nine-pixel cells the line-drawing codes C0h-DFh repeat their eighth column,
// as the VGA does, and the others leave it blank.
struct GlyphFace {
  Font font;
  bool nine_pixel_cells = false;
  CellSize cell() const { return {nine_pixel_cells ? 9 : 8, font.height}; }
  bool operator==(const GlyphFace& other) const {
    return nine_pixel_cells == other.nine_pixel_cells && font.height == other.font.height &&
           font.glyph_count == other.font.glyph_count && font.bytes == other.font.bytes;
  }
};

// How the page's attributes are shown in one paint: what bit 7 means, and whether blinking
// cells are in their visible phase.
struct AttributeMode {
  Bit7 bit7 = Bit7::kBlink;
  bool blink_visible = true;
};

class Canvas {
 public:
  // `shown_columns` columns of 25 rows in the face's cells; every cell to be painted.
  void lay_out(int shown_columns, const GlyphFace& face);
  // Every cell is painted at the next paint.
  void forget() { cells_.forget(); }

  PixelSize size() const { return {width_, height_}; }
  const std::uint32_t* pixels() const { return pixels_.data(); }
  int pitch() const { return width_; }  // pixels a row

  // Paints the cells of `page` from column `shown_from` on that look different from what
  // the canvas holds, and returns the smallest rectangle holding every pixel that changed
  // (empty when none did).
  PixelRect paint(ConstPageView page, const ColourPlane& colours, int shown_from,
                  AttributeMode mode);

 private:
  void paint_cell(int row, int col, const pc::CellLook& look, bool hidden);

  GlyphFace face_;
  int shown_columns_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint32_t> pixels_;
  pc::CellCache cells_;
};

// The ARGB word of PC colour 0-15 in the VGA's palette, or of a cell's own colour.
std::uint32_t argb_of(std::uint8_t pc_colour, OwnColour own);

}  // namespace kib::window
