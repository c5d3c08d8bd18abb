// SPDX-License-Identifier: MIT
#include "console/window/canvas.h"

#include <algorithm>

#include "console/pc/vga_palette.h"
#include "pixels/pixel_rows.h"

namespace kib::window {
namespace {

// The line-drawing codes, whose ninth column repeats the eighth so that lines join.
bool extends_ninth_column(std::uint8_t code) {
  // DBh, the full block, falls in the range and so fills nine-pixel cells; B3h does not, and its
  // ninth column stays background.
  return code >= 0xC0 && code <= 0xDF;
}

// The attribute as painted: while bit 7 blinks it is cleared, otherwise it brightens the
// background.
std::uint8_t painted_attr(std::uint8_t attr, Bit7 bit7) {
  return bit7 == Bit7::kBlink ? static_cast<std::uint8_t>(attr & 0x7F) : attr;
}

}  // namespace

// A cell's own colour wins over the palette; its low 24 bits are kept and the top byte is set to
// FFh, so 102030h gives FF102030h.
std::uint32_t argb_of(std::uint8_t pc_colour, OwnColour own) {
  if (own != kNoOwnColour) return 0xFF000000u | (own & 0xFFFFFF);
  const Rgb rgb = vga_rgb(pc_colour);
  return 0xFF000000u | std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b;
}

// Must run before the first paint, since it sizes the pixels and the cell cache together. With 80
// columns of 9 by 16 cells the canvas is 720 by 400, all opaque black.
void Canvas::lay_out(int shown_columns, const GlyphFace& face) {
  face_ = face;
  shown_columns_ = shown_columns;
  const CellSize cell = face.cell();
  width_ = shown_columns * cell.width;
  height_ = kScreenRows * cell.height;
  pixels_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0xFF000000u);
  cells_.lay_out(shown_columns);
}

PixelRect Canvas::paint(ConstPageView page, const ColourPlane& colours, int shown_from,
                        AttributeMode mode) {
  // The bounds start inside out, so the first changed cell sets all four, and a last_row still at
  // -1 means nothing changed.
  int first_row = kScreenRows, last_row = -1, first_col = shown_columns_, last_col = -1;
  const int columns = page.columns();
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < shown_columns_ && shown_from + col < columns; ++col) {
      const std::uint8_t* cell = page.cell(row, shown_from + col);
      const std::uint8_t attr = cell[1];
      // A hidden cell is given code 200h, which no byte of the page can hold, so each turn of the
      // blink phase changes its look and gets it repainted.
      const bool hidden = mode.bit7 == Bit7::kBlink && (attr & 0x80) != 0 && !mode.blink_visible;
      const pc::CellLook look{static_cast<std::uint16_t>(hidden ? 0x200 : cell[0]),
                              painted_attr(attr, mode.bit7),
                              colours.at(row * columns + shown_from + col)};
      if (!cells_.update(row, col, look)) continue;
      paint_cell(row, col, look, hidden);
      first_row = std::min(first_row, row);
      last_row = std::max(last_row, row);
      first_col = std::min(first_col, col);
      last_col = std::max(last_col, col);
    }
  }
  if (last_row < 0) return {};
  const CellSize cell = face_.cell();
  // Changes at row 2, column 5 and row 4, column 3 in 8 by 16 cells give x 24, y 32, 24 wide and
  // 48 high.
  return {first_col * cell.width, first_row * cell.height, (last_col - first_col + 1) * cell.width,
          (last_row - first_row + 1) * cell.height};
}

void Canvas::paint_cell(int row, int col, const pc::CellLook& look, bool hidden) {
  const CellSize cell = face_.cell();
  // The cast turns a hidden cell's 200h into 0; the glyph found for that is not drawn, as `hidden`
  // blanks its bits below.
  const auto code = static_cast<std::uint8_t>(look.code);
  // The attribute as painted carries the mode of bit 7 already: read with bit 7 brightening,
  // it gives the colours either mode draws.
  const CellColours colours = colours_of(look.attr, true, face_.font.glyph_count == 512);
  const std::uint32_t background = argb_of(colours.background, look.pair.bg);
  const std::uint32_t foreground = argb_of(colours.foreground, look.pair.fg);
  const std::uint8_t* rows = face_.font.glyph(face_.font.glyph_of(code, look.attr));
  const bool ninth = cell.width > 8 && extends_ninth_column(code);
  // The first factor is widened before multiplying, so the offset is worked out in std::size_t and
  // not in int.
  std::uint32_t* line = pixels_.data() + static_cast<std::size_t>(row) * cell.height * width_ +
                        static_cast<std::size_t>(col) * cell.width;
  for (int y = 0; y < cell.height; ++y, line += width_) {
    const std::uint8_t bits = hidden ? 0 : rows[y];
    // Bit 7 of a glyph row is its leftmost pixel.
    for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
    if (cell.width > 8) line[8] = ninth && (bits & 0x01) != 0 ? foreground : background;
  }
}

}  // namespace kib::window
