// SPDX-License-Identifier: MIT
// Where the page lies in a window: the largest whole scale that fits, centred on black, the
// columns of a page too wide for it, and the cell under a pixel.
#include "console/window/window_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace kib::window {
namespace {

// The expected layout reads as scale, columns shown, then the page's rectangle as x, y, width and
// height in drawable pixels.
struct LayoutCase {
  std::string name;
  PixelSize drawable;
  int columns;
  CellSize cell;
  ViewLayout expected;
};

class ViewLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P(ViewLayouts, TakeTheLargestWholeScaleCentred) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(view_layout(c.drawable, c.columns, c.cell), c.expected);
}

// HeightDecides: 3000 / 640 allows 4 and 900 / 400 allows 2, so the scale is 2 and x is (3000 -
// 1280) / 2 = 860. One pixel short of 1440 drops the scale to 1, and the odd margin rounds down:
// 719 / 2 = 359. When the page is too wide even at scale 1, only whole columns show: 1003 / 8 =
// 125, with 3 pixels left over and x = 1. Too little height cuts no rows: the rectangle stays 400
// high and starts at 0, not above the window.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewLayouts,
    testing::Values(
        LayoutCase{"ExactFit", {640, 400}, 80, {8, 16}, {1, 80, {0, 0, 640, 400}}},
        LayoutCase{"TwiceOnALargeScreen", {1280, 1024}, 80, {8, 16}, {2, 80, {0, 112, 1280, 800}}},
        LayoutCase{"HeightDecides", {3000, 900}, 80, {8, 16}, {2, 80, {860, 50, 1280, 800}}},
        LayoutCase{"NinePixelCells", {1440, 800}, 80, {9, 16}, {2, 80, {0, 0, 1440, 800}}},
        LayoutCase{
            "NinePixelCellsJustShort", {1439, 800}, 80, {9, 16}, {1, 80, {359, 200, 720, 400}}},
        LayoutCase{"ShortFont", {1280, 800}, 80, {8, 8}, {2, 80, {0, 200, 1280, 400}}},
        LayoutCase{"HiDpiPixels", {2560, 1600}, 80, {8, 16}, {4, 80, {0, 0, 2560, 1600}}},
        LayoutCase{"WidePageWhole", {1280, 800}, 160, {8, 16}, {1, 160, {0, 200, 1280, 400}}},
        LayoutCase{"WidePageTwice", {2560, 800}, 160, {8, 16}, {2, 160, {0, 0, 2560, 800}}},
        LayoutCase{"WidePagePanned", {1000, 400}, 160, {8, 16}, {1, 125, {0, 0, 1000, 400}}},
        LayoutCase{
            "WidePageWholeColumnsOnly", {1003, 400}, 160, {8, 16}, {1, 125, {1, 0, 1000, 400}}},
        LayoutCase{"SmallerThanThePage", {600, 300}, 80, {8, 16}, {1, 75, {0, 0, 600, 400}}}),
    [](const testing::TestParamInfo<LayoutCase>& case_info) { return case_info.param.name; });

TEST(OpeningSize, IsThePageAtTheScaleThatFitsTheScreen) {
  EXPECT_EQ(opening_size({1920, 1050}, 80, {8, 16}), (PixelSize{1280, 800}));
  EXPECT_EQ(opening_size({1920, 1050}, 80, {9, 16}), (PixelSize{1440, 800}));
  // 3840 / 640 = 6 but 2160 / 400 = 5, so the height decides: 5 times 640 x 400.
  EXPECT_EQ(opening_size({3840, 2160}, 80, {8, 16}), (PixelSize{3200, 2000}));
  // A wide page at its full width when it fits, else as many whole columns as do.
  EXPECT_EQ(opening_size({1920, 1050}, 160, {8, 16}), (PixelSize{1280, 400}));
  // 1280 pixels don't fit in 1024, so 1024 / 8 = 128 columns show.
  EXPECT_EQ(opening_size({1024, 768}, 160, {8, 16}), (PixelSize{1024, 400}));
}

struct PointCase {
  std::string name;
  int x;
  int y;
  // Column first, then row: {79, 24} is the last cell of an 80 x 25 page.
  CellPlace expected;
};

class CellsUnderPixels : public testing::TestWithParam<PointCase> {};

// Scale 2, the page at 0, 112 in a 1280 x 1024 drawable.
TEST_P(CellsUnderPixels, CountWholeScaledCells) {
  const ViewLayout layout = view_layout({1280, 1024}, 80, {8, 16});
  const PointCase& c = GetParam();
  EXPECT_EQ(cell_under(layout, {8, 16}, c.x, c.y), c.expected);
}

// A scaled cell is 16 x 32 pixels, and the page's top, 112, is taken off y first. At 15, 143 that
// leaves 15 and 31, still in the first cell. Points on the black bands take the nearest row: y
// 1000 would be row 888 / 32 = 27 and is held at 24, while the column stays 300 / 16 = 18.
INSTANTIATE_TEST_SUITE_P(Cases, CellsUnderPixels,
                         testing::Values(PointCase{"TopLeft", 0, 112, {0, 0}},
                                         PointCase{"LastPixelOfFirstCell", 15, 143, {0, 0}},
                                         PointCase{"SecondCell", 16, 144, {1, 1}},
                                         PointCase{"BottomRight", 1279, 911, {79, 24}},
                                         PointCase{"AboveThePage", 300, 5, {18, 0}},
                                         PointCase{"BelowThePage", 300, 1000, {18, 24}}),
                         [](const testing::TestParamInfo<PointCase>& case_info) {
                           return case_info.param.name;
                         });

// With 125 of 160 columns showing, the last possible start is 160 - 125 = 35, so 30 + 10 stops
// there, and 5 - 10 stops at 0. A page that shows whole can't move.
TEST(PannedFrom, HoldsAtThePagesEdges) {
  EXPECT_EQ(panned_from(0, 10, 160, 125), 10);
  EXPECT_EQ(panned_from(30, 10, 160, 125), 35);
  EXPECT_EQ(panned_from(5, -10, 160, 125), 0);
  EXPECT_EQ(panned_from(0, 10, 80, 80), 0);
}

}  // namespace
}  // namespace kib::window
