// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include "console/memory/memory_console.h"
#include "console/screen.h"
#include "support/page_text.h"

#if defined(__SANITIZE_ADDRESS__)
#define KIB_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KIB_CHECKED_BUILD 1
#endif
#endif

namespace kib {
namespace {

using test::Cell;
using test::cell_at;

// Each cell holds its row letter and column number, so a moved cell shows where it came from.
TextPage marked_page() {
  TextPage page{};
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenCols; ++c) {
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
  EXPECT_EQ(cell_at(page, 24, 3), (Cell{'W', 3}));
}

TEST(WindowScroll, CountZeroOrTallerThanTheWindowBlanksItAll) {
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
  scroll_window(page, 1, Window{10, 30, 12, 40}, 0x07, ScrollDirection::kUp);
  EXPECT_EQ(cell_at(page, 10, 30), (Cell{'L', 30}));
  EXPECT_EQ(cell_at(page, 11, 40), (Cell{'M', 40}));
  EXPECT_EQ(cell_at(page, 12, 35), (Cell{' ', 0x07}));
  EXPECT_EQ(cell_at(page, 10, 29), (Cell{'K', 29}));
  EXPECT_EQ(cell_at(page, 10, 41), (Cell{'K', 41}));
}

TEST(WindowScroll, WindowPastThePageIsCutAtItsEdge) {
  TextPage page = marked_page();
  scroll_window(page, 1, Window{20, 70, 255, 255}, 0x07, ScrollDirection::kDown);
  EXPECT_EQ(cell_at(page, 20, 79), (Cell{' ', 0x07}));
  EXPECT_EQ(cell_at(page, 24, 70), (Cell{'X', 70}));
  EXPECT_EQ(cell_at(page, 20, 69), (Cell{'U', 69}));
}

}  // namespace
}  // namespace kib

namespace kib {
namespace {

// The in-memory screen scrolls the whole page by moving where it starts: over and over, and
// past the end of its video memory, the page must read as if its rows had moved.
TEST(MemoryScreenScroll, WholePageScrollsReadLikeMovedRows) {
  MemoryConsole machine;
  int next_mark = 0;
  const auto mark_row = [&](int row) {
    PageView page = machine.page();
    for (int c = 0; c < kScreenCols; ++c) {
      page[row * kRowBytes + c * 2] = static_cast<std::uint8_t>(next_mark % 251);
      page[row * kRowBytes + c * 2 + 1] = static_cast<std::uint8_t>(c);
    }
    ++next_mark;
  };
  for (int r = 0; r < kScreenRows; ++r) mark_row(r);
  for (int step = 0; step < 1000; ++step) {
    const std::uint8_t lines = step % 7 == 0 ? 3 : 1;
    machine.scroll_up(lines, kWholePage, 0x07);
    for (int r = kScreenRows - lines; r < kScreenRows; ++r) {
      ASSERT_TRUE(test::row_blank(machine.page(), r)) << "step " << step << " row " << r;
      mark_row(r);
    }
    for (int r = 0; r < kScreenRows; ++r) {
      ASSERT_EQ(test::cell_at(machine.page(), r, 40),
                (test::Cell{static_cast<std::uint8_t>((next_mark - kScreenRows + r) % 251), 40}))
          << "step " << step << " row " << r;
    }
  }
}

// Asked to, the machine keeps the rows that leave the top when the whole page scrolls up, the
// latest so many, oldest first; scrolls of a window or a cleared page lose none.
TEST(MemoryScreenScroll, RowsThatLeaveTheWholePageAreKeptWhenAsked) {
  MemoryConsoleOptions options;
  options.departed_rows_kept = 4;
  MemoryConsole machine(options);
  const auto top_mark = [&](std::uint8_t mark) { machine.page()[0] = mark; };
  std::string left;
  for (std::uint8_t mark = 'a'; mark <= 'j'; ++mark) {
    top_mark(mark);
    machine.scroll_up(mark == 'c' ? 2 : 1, kWholePage, 0x07);
    left += static_cast<char>(mark);
    if (mark == 'c') left += ' ';                      // the row under it left too
    machine.scroll_up(1, Window{0, 0, 10, 79}, 0x07);  // a window: nothing leaves the page
    machine.scroll_up(0, kWholePage, 0x07);            // cleared: nothing leaves either
  }
  const auto rows = machine.departed_rows();
  ASSERT_EQ(rows.size(), 4u * kRowBytes);
  std::string kept;
  for (std::size_t r = 0; r < 4; ++r) kept += static_cast<char>(rows[r * kRowBytes]);
  EXPECT_EQ(kept, left.substr(left.size() - 4));
  EXPECT_EQ(machine.departed_rows_dropped(), left.size() - 4);
  machine.forget_departed_rows();
  EXPECT_TRUE(machine.departed_rows().empty());
  EXPECT_EQ(MemoryConsole().departed_rows().size(), 0u);  // none kept unless asked
}

#ifdef KIB_CHECKED_BUILD
// In a checked build only the page's 4,000 bytes of video memory can be touched, wherever the
// page has slid to, through the copy back to the start of video memory and after it.
TEST(MemoryScreenScroll, OnlyThePageCanBeTouchedWhereverItHasSlid) {
  MemoryConsole machine;
  for (int slide = 0; slide < 500; ++slide) {
    machine.scroll_up(1 + slide % 3, kWholePage, kNormalAttr);
    const std::uint8_t* page = machine.page().data();
    ASSERT_EQ(__asan_region_is_poisoned(const_cast<std::uint8_t*>(page), kPageBytes), nullptr)
        << slide;
    ASSERT_TRUE(__asan_address_is_poisoned(page - 1)) << slide;
    ASSERT_TRUE(__asan_address_is_poisoned(page + kPageBytes)) << slide;
  }
  PageView page = machine.page();
  EXPECT_DEATH(page.data()[kPageBytes + 10] = 1, "use-after-poison");
}
#endif

}  // namespace
}  // namespace kib
