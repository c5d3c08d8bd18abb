// SPDX-License-Identifier: MIT
// The scanlines of a picture, pixel by pixel, against the rule they are drawn by: the glyph's
// bit in the foreground or the background colour, the ninth column of a line-drawing code
// repeating the eighth, each pixel repeated scale times across and down, two pixels a byte;
// glyphs of any height, a second set of 256 chosen by attribute bit 3, and blinking cells
// hidden in the phase that hides them.
#include "pixels/pixel_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "pixels/picture.h"
#include "pixels/psf_font.h"

namespace kib {
namespace {

Font random_font(std::mt19937& random, int height, int glyph_count) {
  Font font;
  font.height = height;
  font.glyph_count = glyph_count;
  font.bytes.resize(static_cast<std::size_t>(height * glyph_count));
  for (std::uint8_t& row : font.bytes) row = static_cast<std::uint8_t>(random());
  return font;
}

Picture random_picture(std::mt19937& random, std::size_t rows, bool ice,
                       int columns = kScreenCols) {
  Picture picture;
  picture.ice = ice;
  picture.columns = columns;
  picture.cells.resize(rows * picture.row_bytes());
  for (std::uint8_t& byte : picture.cells) byte = static_cast<std::uint8_t>(random());
  return picture;
}

// The palette index of pixel x of scanline y, from the rule alone.
std::uint8_t expected_pixel(const Picture& picture, const Font& font, PixelLayout layout,
                            BlinkPhase phase, std::size_t x, std::size_t y) {
  const auto height = static_cast<std::size_t>(font.height);
  const std::size_t glyph_y = y / layout.scale % height;
  const std::size_t column = x / layout.scale;
  const std::size_t cell = column / layout.cell_width;
  const std::size_t cell_x = column % layout.cell_width;
  const auto row = picture.row(y / layout.scale / height);
  const std::uint8_t code = row[2 * cell];
  const std::uint8_t attr = row[2 * cell + 1];
  const bool second_set = font.glyph_count == 512 && (attr & 0x08) != 0;
  const std::uint8_t bits = font.bytes[(code + (second_set ? 256u : 0u)) * height + glyph_y];
  const bool line_drawing = code >= 0xC0 && code <= 0xDF;
  const bool set = cell_x < 8 ? (bits >> (7 - cell_x) & 1) != 0 : line_drawing && (bits & 1) != 0;
  const std::uint8_t background = (attr >> 4) & (picture.ice ? 0x0F : 0x07);
  const bool hidden = phase == BlinkPhase::kHidden && !picture.ice && (attr & 0x80) != 0;
  const std::uint8_t foreground = attr & (font.glyph_count == 512 ? 0x07 : 0x0F);
  return set && !hidden ? foreground : background;
}

struct LayoutCase {
  PixelLayout layout;
  bool ice;
  int glyph_height = kGlyphHeight;
  int glyph_count = 256;
  BlinkPhase phase = BlinkPhase::kShown;
  int columns = kScreenCols;
};

class PixelRowsLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(PixelRowsLayouts, DrawEveryPixelByTheRule) {
  const LayoutCase& c = GetParam();
  std::mt19937 random(static_cast<unsigned>(c.layout.cell_width * 10 + c.layout.scale));
  const Font font = random_font(random, c.glyph_height, c.glyph_count);
  // Rows enough for every code and attribute to come by; the rows are drawn out of order too,
  // as a scanline of any row may be asked for at any time.
  const Picture picture = random_picture(random, 40, c.ice, c.columns);
  const PixelRows pixels(picture, font, c.layout, c.phase);
  ASSERT_EQ(pixels.width(),
            static_cast<std::size_t>(c.columns) * c.layout.cell_width * c.layout.scale);
  ASSERT_EQ(pixels.height(), std::size_t{40} * c.glyph_height * c.layout.scale);
  std::vector<std::uint8_t> line(pixels.scanline_bytes());
  std::vector<std::size_t> order;
  for (std::size_t y = 0; y < pixels.height(); ++y) order.push_back(y);
  std::shuffle(order.begin() + static_cast<std::ptrdiff_t>(order.size() / 2), order.end(), random);
  for (const std::size_t y : order) {
    std::fill(line.begin(), line.end(), std::uint8_t{0xA5});  // a byte left unwritten shows
    pixels.scanline(y, line.data());
    for (std::size_t x = 0; x < pixels.width(); ++x) {
      const std::uint8_t drawn = x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 0x0F;
      ASSERT_EQ(drawn, expected_pixel(picture, font, c.layout, c.phase, x, y))
          << "pixel " << x << " of scanline " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PixelRowsLayouts,
    testing::Values(LayoutCase{{8, 1}, false}, LayoutCase{{8, 1}, true}, LayoutCase{{9, 1}, false},
                    LayoutCase{{9, 1}, true}, LayoutCase{{8, 2}, false}, LayoutCase{{9, 3}, true},
                    LayoutCase{{8, 1}, false, 8}, LayoutCase{{9, 2}, true, 8},
                    LayoutCase{{8, 1}, false, 1}, LayoutCase{{9, 1}, true, 32},
                    LayoutCase{{8, 1}, false, 16, 512}, LayoutCase{{9, 2}, true, 8, 512},
                    LayoutCase{{8, 1}, false, 16, 256, BlinkPhase::kHidden},
                    LayoutCase{{9, 1}, false, 8, 512, BlinkPhase::kHidden},
                    LayoutCase{{8, 2}, true, 16, 256, BlinkPhase::kHidden},
                    LayoutCase{{9, 1}, false, 16, 256, BlinkPhase::kShown, 81},
                    LayoutCase{{8, 1}, true, 16, 256, BlinkPhase::kShown, 81},
                    LayoutCase{{9, 1}, true, 16, 256, BlinkPhase::kShown, 1000},
                    LayoutCase{{9, 3}, false, 16, 256, BlinkPhase::kShown, 81}),
    [](const testing::TestParamInfo<LayoutCase>& param) {
      const LayoutCase& c = param.param;
      return std::to_string(c.layout.cell_width) + "PixelsScale" + std::to_string(c.layout.scale) +
             (c.ice ? "Ice" : "Blink") + "Height" + std::to_string(c.glyph_height) + "Glyphs" +
             std::to_string(c.glyph_count) + (c.phase == BlinkPhase::kHidden ? "Hidden" : "") +
             (c.columns != kScreenCols ? std::to_string(c.columns) + "Columns" : "");
    });

// Two cells of one glyph code in a 512-glyph font of height 8: attribute bit 3 draws the
// second set's glyph, in foreground colour 0 to 7.
TEST(PixelRowsFonts, TheSecondSetIsDrawnForBit3) {
  Font font;
  font.height = 8;
  font.glyph_count = 512;
  font.bytes.assign(512 * 8, 0);
  for (int y = 0; y < 8; ++y) {
    font.bytes['A' * 8 + y] = 0xF0;          // the first set's A: the left half
    font.bytes[(256 + 'A') * 8 + y] = 0x0F;  // the second set's: the right half
  }
  Picture picture;
  picture.columns = 2;
  picture.cells = {'A', 0x1E, 'A', 0x16};  // yellow (bit 3 set) on blue, brown on blue
  const PixelRows pixels(picture, font, {8, 1});
  ASSERT_EQ(pixels.height(), 8u);
  ASSERT_EQ(pixels.format(), PixelFormat::kIndexed4);
  std::vector<std::uint8_t> line(pixels.scanline_bytes());
  for (std::size_t y = 0; y < pixels.height(); ++y) {
    pixels.scanline(y, line.data());
    // The second set's right half in colour 6 (14 less bit 3), then the first set's left half.
    EXPECT_EQ(line, (std::vector<std::uint8_t>{0x11, 0x11, 0x66, 0x66, 0x66, 0x66, 0x11, 0x11}))
        << "scanline " << y;
  }
}

TEST(PixelRowsFonts, AScreenFontBecomesAFontOfItsShape) {
  ScreenFont own{8, 512, std::vector<std::uint8_t>(100, 0xAA)};
  const std::optional<Font> font = font_of(own);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->height, 8);
  EXPECT_EQ(font->glyph_count, 512);
  ASSERT_EQ(font->bytes.size(), 512u * 8);
  EXPECT_EQ(font->bytes[99], 0xAA);
  EXPECT_EQ(font->bytes[100], 0) << "glyphs past the bytes given are blank";
  for (const ScreenFont& wrong : {ScreenFont{0, 256, {}}, ScreenFont{33, 256, {}},
                                  ScreenFont{16, 128, {}}, ScreenFont{-1, 512, {}}}) {
    EXPECT_FALSE(font_of(wrong)) << wrong.height << " x " << wrong.glyph_count;
  }
}

}  // namespace
}  // namespace kib
