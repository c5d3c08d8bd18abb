/*
 * Checks scroll_window on a page whose cells are all marked with their origin, moving rows up and
 * down over the whole page and inside smaller windows. Each test builds a fresh page, scrolls it
 * once and then compares chosen cells with the row and column they should have come from. Vacated
 * rows must hold spaces in the fill attribute, and cells just outside a window must keep their
 * marks.
 */
#include <gtest/gtest.h>

#include "console/screen.h"
#include "support/page_text.h"

namespace kib {
namespace {

using test::Cell;
using test::cell_at;

// Each cell holds its row letter and column number, so a moved cell shows where it came from.
TextPage marked_page() {
  TextPage page{};
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
      // A cell is two bytes, character then attribute: row 2, column 5 gets 'C' at 2 * kRowBytes +
      // 10 and 5 in the byte after it.
      page[r * kRowBytes + c * 2] = static_cast<std::uint8_t>('A' + r);
      page[r * kRowBytes + c * 2 + 1] = static_cast<std::uint8_t>(c);
    }
  }
  return page;
}

TEST(WindowScroll, UpMovesRowsAndBlanksTheBottomInTheFillAttribute) {
  TextPage page = marked_page();
  scroll_window(page, 1, kWholePage, 0x07, ScrollDirection::kUp);
  EXPECT_EQ(cell_at(page, 0, 5), (Cell{'B', 5}));
  EXPECT_EQ(cell_at(page, 23, 79), (Cell{'Y', 79}));
  EXPECT_TRUE(test::row_blank(page, 24));
}

TEST(WindowScroll, DownMovesRowsAndBlanksTheTop) {
  TextPage page = marked_page();
  scroll_window(page, 2, kWholePage, 0x1F, ScrollDirection::kDown);
  EXPECT_TRUE(test::row_blank(page, 0, 0x1F));
  EXPECT_TRUE(test::row_blank(page, 1, 0x1F));
  EXPECT_EQ(cell_at(page, 2, 0), (Cell{'A', 0}));
  // Row 24 now shows row 22, whose letter is 'W'.
  EXPECT_EQ(cell_at(page, 24, 3), (Cell{'W', 3}));
}

TEST(WindowScroll, CountZeroOrTallerThanTheWindowBlanksItAll) {
  // Rows 2 to 6 are five rows, so 5 already leaves none to keep, 200 goes beyond the height, and 0
  // means the whole window.
  for (std::uint8_t lines : {0, 5, 200}) {
    TextPage page = marked_page();
    scroll_window(page, lines, Window{2, 10, 6, 20}, 0x70, ScrollDirection::kUp);
    for (int r = 2; r <= 6; ++r) {
      EXPECT_EQ(cell_at(page, r, 10), (Cell{' ', 0x70})) << int{lines};
      EXPECT_EQ(cell_at(page, r, 20), (Cell{' ', 0x70})) << int{lines};
    }
    EXPECT_EQ(cell_at(page, 2, 9), (Cell{'C', 9}));
    EXPECT_EQ(cell_at(page, 6, 21), (Cell{'G', 21}));
    EXPECT_EQ(cell_at(page, 1, 10), (Cell{'B', 10}));
    EXPECT_EQ(cell_at(page, 7, 10), (Cell{'H', 10}));
  }
}

TEST(WindowScroll, InnerWindowLeavesOutsideCellsAlone) {
  TextPage page = marked_page();
  // Window takes top, left, bottom, right, with both ends included: rows 10 to 12, columns 30 to
  // 40.
  scroll_window(page, 1, Window{10, 30, 12, 40}, 0x07, ScrollDirection::kUp);
  EXPECT_EQ(cell_at(page, 10, 30), (Cell{'L', 30}));
  EXPECT_EQ(cell_at(page, 11, 40), (Cell{'M', 40}));
  EXPECT_EQ(cell_at(page, 12, 35), (Cell{' ', 0x07}));
  EXPECT_EQ(cell_at(page, 10, 29), (Cell{'K', 29}));
  EXPECT_EQ(cell_at(page, 10, 41), (Cell{'K', 41}));
}

TEST(WindowScroll, WindowPastThePageIsCutAtItsEdge) {
  TextPage page = marked_page();
  // The bottom and right of 255 are cut to 24 and 79, so row 24 receives row 23, 'X'.
  scroll_window(page, 1, Window{20, 70, 255, 255}, 0x07, ScrollDirection::kDown);
  EXPECT_EQ(cell_at(page, 20, 79), (Cell{' ', 0x07}));
  EXPECT_EQ(cell_at(page, 24, 70), (Cell{'X', 70}));
  EXPECT_EQ(cell_at(page, 20, 69), (Cell{'U', 69}));
}

}  // namespace
}  // namespace kib
