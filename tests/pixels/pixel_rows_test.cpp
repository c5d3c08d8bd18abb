// SPDX-License-Identifier: MIT
// The scanlines of a picture, pixel by pixel, against the rule they are drawn by: the glyph's
// bit in the foreground or the background colour, the ninth column of a line-drawing code
// repeating the eighth, each pixel repeated scale times across and down, two pixels a byte.
#include "pixels/pixel_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pixels/picture.h"
#include "pixels/psf_font.h"

namespace kib {
namespace {

Font random_font(std::mt19937& random) {
  Font font;
  for (auto& glyph : font.glyphs) {
    for (std::uint8_t& row : glyph) row = static_cast<std::uint8_t>(random());
  }
  return font;
}

Picture random_picture(std::mt19937& random, std::size_t rows, bool ice) {
  Picture picture;
  picture.ice = ice;
  picture.cells.resize(rows * kRowBytes);
  for (std::uint8_t& byte : picture.cells) byte = static_cast<std::uint8_t>(random());
  return picture;
}

// The palette index of pixel x of scanline y, from the rule alone.
std::uint8_t expected_pixel(const Picture& picture, const Font& font, PixelLayout layout,
                            std::size_t x, std::size_t y) {
  const std::size_t glyph_y = y / layout.scale % kGlyphHeight;
  const std::size_t column = x / layout.scale;
  const std::size_t cell = column / layout.cell_width;
  const std::size_t cell_x = column % layout.cell_width;
  const auto row = picture.row(y / layout.scale / kGlyphHeight);
  const std::uint8_t code = row[2 * cell];
  const std::uint8_t attr = row[2 * cell + 1];
  const std::uint8_t bits = font.glyphs[code][glyph_y];
  const bool line_drawing = code >= 0xC0 && code <= 0xDF;
  const bool set = cell_x < 8 ? (bits >> (7 - cell_x) & 1) != 0 : line_drawing && (bits & 1) != 0;
  const std::uint8_t background = (attr >> 4) & (picture.ice ? 0x0F : 0x07);
  return set ? attr & 0x0F : background;
}

struct LayoutCase {
  PixelLayout layout;
  bool ice;
};

class PixelRowsLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(PixelRowsLayouts, DrawEveryPixelByTheRule) {
  const LayoutCase& c = GetParam();
  std::mt19937 random(static_cast<unsigned>(c.layout.cell_width * 10 + c.layout.scale));
  const Font font = random_font(random);
  // Rows enough for every code and attribute to come by; the rows are drawn out of order too,
  // as a scanline of any row may be asked for at any time.
  const Picture picture = random_picture(random, 40, c.ice);
  const PixelRows pixels(picture, font, c.layout);
  ASSERT_EQ(pixels.width(), std::size_t{kScreenCols} * c.layout.cell_width * c.layout.scale);
  std::vector<std::uint8_t> line(pixels.scanline_bytes());
  std::vector<std::size_t> order;
  for (std::size_t y = 0; y < pixels.height(); ++y) order.push_back(y);
  std::shuffle(order.begin() + static_cast<std::ptrdiff_t>(order.size() / 2), order.end(), random);
  for (const std::size_t y : order) {
    pixels.scanline(y, line.data());
    for (std::size_t x = 0; x < pixels.width(); ++x) {
      const std::uint8_t drawn = x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 0x0F;
      ASSERT_EQ(drawn, expected_pixel(picture, font, c.layout, x, y))
          << "pixel " << x << " of scanline " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PixelRowsLayouts,
                         testing::Values(LayoutCase{{8, 1}, false}, LayoutCase{{8, 1}, true},
                                         LayoutCase{{9, 1}, false}, LayoutCase{{9, 1}, true},
                                         LayoutCase{{8, 2}, false}, LayoutCase{{9, 3}, true}),
                         [](const testing::TestParamInfo<LayoutCase>& param) {
                           return std::to_string(param.param.layout.cell_width) + "PixelsScale" +
                                  std::to_string(param.param.layout.scale) +
                                  (param.param.ice ? "Ice" : "Blink");
                         });

}  // namespace
}  // namespace kib
