// SPDX-License-Identifier: MIT
// The page alone as a picture, every row of it kept, and the rows of a picture that blink.
#include "pixels/picture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/colour_plane.h"
#include "pixels/pixel_rows.h"

namespace kib {
namespace {

TEST(PagePicture, KeepsEveryRowDarkOrNotAtThePagesWidth) {
  TextPage page(PageShape{160});
  blank_full_rows(page.view(), 0, kScreenRows - 1, kNormalAttr);
  *page.cell(0, 159) = 'R';
  ColourPlane plane(page.shape());
  const Picture picture = page_picture(page.view(), plane, true);
  EXPECT_EQ(picture.columns, 160);
  EXPECT_EQ(picture.rows(), std::size_t{kScreenRows}) << "dark rows are kept";
  EXPECT_TRUE(picture.ice);
  EXPECT_TRUE(picture.colours.empty());
  EXPECT_EQ(picture.row(0)[2 * 159], 'R');
  EXPECT_TRUE(std::equal(picture.cells.begin(), picture.cells.end(), page.begin()));
}

TEST(PagePicture, TakesThePlanesColours) {
  TextPage page;
  ColourPlane plane(page.shape());
  plane.set_in_row(24, 3, 1, {own_colour(1, 2, 3), kNoOwnColour});
  const Picture picture = page_picture(page.view(), plane, false);
  ASSERT_EQ(picture.colours.size(), std::size_t{kScreenRows * kScreenCols});
  EXPECT_EQ(picture.row_colours(24)[3].fg, own_colour(1, 2, 3));
  EXPECT_EQ(picture.row_colours(0)[0].fg, kNoOwnColour);
}

struct BlinkRowsCase {
  const char* name;
  std::vector<std::uint8_t> row_attributes;  // one cell a row
  bool ice;
  std::optional<std::pair<std::size_t, std::size_t>> rows;
};

class BlinkingRows : public testing::TestWithParam<BlinkRowsCase> {};

TEST_P(BlinkingRows, SpanTheFirstToTheLastRowWithABlinkingCell) {
  const BlinkRowsCase& c = GetParam();
  Picture picture;
  picture.columns = 1;
  picture.ice = c.ice;
  for (const std::uint8_t attribute : c.row_attributes)
    picture.cells.insert(picture.cells.end(), {'x', attribute});
  const std::optional<TextRows> rows = blinking_rows(picture);
  ASSERT_EQ(rows.has_value(), c.rows.has_value());
  if (!rows) return;
  EXPECT_EQ(rows->first, c.rows->first);
  EXPECT_EQ(rows->end, c.rows->second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlinkingRows,
    testing::Values(BlinkRowsCase{"NoneBlinks", {0x07, 0x7F, 0x0F}, false, std::nullopt},
                    BlinkRowsCase{"IceBlinksNot", {0x07, 0x87, 0xFF}, true, std::nullopt},
                    BlinkRowsCase{"OneRow", {0x07, 0x87, 0x07}, false, std::pair{1, 2}},
                    BlinkRowsCase{
                        "FirstToLast", {0x07, 0x80, 0x07, 0xF0, 0x07}, false, std::pair{1, 4}},
                    BlinkRowsCase{"EveryRow", {0x80, 0x81}, false, std::pair{0, 2}}),
    [](const testing::TestParamInfo<BlinkRowsCase>& param) {
      return std::string(param.param.name);
    });

// Both phases of a picture with colours of its own share one palette and format, so that they
// can be frames of one image.
TEST(BlinkPhases, ShareOnePalette) {
  Picture picture;
  picture.columns = 2;
  picture.cells = {'X', 0x8E, 'Y', 0x1F};
  picture.colours = {{own_colour(200, 10, 10), own_colour(0, 0, 90)}, {kNoOwnColour, kNoOwnColour}};
  Font font;
  for (std::uint8_t& row : font.bytes) row = 0xF0;
  const PixelRows shown(picture, font, {8, 1});
  const PixelRows hidden(picture, font, {8, 1}, BlinkPhase::kHidden);
  EXPECT_EQ(shown.format(), hidden.format());
  EXPECT_EQ(shown.palette(), hidden.palette());
  std::vector<std::uint8_t> shown_line(shown.scanline_bytes());
  std::vector<std::uint8_t> hidden_line(hidden.scanline_bytes());
  shown.scanline(0, shown_line.data());
  hidden.scanline(0, hidden_line.data());
  // The blinking cell's left half: its own red shown, its own dark blue hidden; the steady
  // cell alike in both.
  EXPECT_NE(shown_line[0], hidden_line[0]);
  EXPECT_EQ(hidden_line[0], hidden_line[2]) << "hidden, the glyph is the background";
  EXPECT_EQ(std::vector(shown_line.begin() + 4, shown_line.end()),
            std::vector(hidden_line.begin() + 4, hidden_line.end()));
}

// A picture of an odd number of pixels across ends in a byte of its last pixel and a zero half,
// in each layout that draws a pixel at a time: one cell of nine pixels, its eight glyph
// pixels in its own foreground (index 0, met first) and its ninth in its own background.
TEST(OwnColours, AnOddWidthEndsInItsLastPixelAndAZeroHalf) {
  Picture picture;
  picture.columns = 1;
  picture.cells = {'X', 0x07};
  picture.colours = {{own_colour(200, 10, 10), own_colour(0, 0, 90)}};
  Font font;
  for (std::uint8_t& row : font.bytes) row = 0xFF;
  for (const auto& [scale, last_bytes] :
       {std::pair{1, std::vector<std::uint8_t>{0x00, 0x10}},
        std::pair{3, std::vector<std::uint8_t>{0x00, 0x11, 0x10}}}) {
    const PixelRows pixels(picture, font, {9, scale});
    ASSERT_EQ(pixels.format(), PixelFormat::kIndexed4);
    std::vector<std::uint8_t> line(pixels.scanline_bytes(), 0xA5);
    pixels.scanline(0, line.data());
    EXPECT_EQ(std::vector(line.end() - static_cast<std::ptrdiff_t>(last_bytes.size()), line.end()),
              last_bytes)
        << "scale " << scale;
  }
}

}  // namespace
}  // namespace kib
