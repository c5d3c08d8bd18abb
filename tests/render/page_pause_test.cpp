// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/viewing.h"

namespace kib {
namespace {

// What the page showed at one pause: the cursor and the row it stood on.
struct PauseSeen {
  int row;
  int col;
  std::string cursor_row_text;
};

class PagePause : public testing::Test {
 protected:
  PagePause() { v.rs().PagePause = 1; }

  // Answers `pauses` pauses with a key each, noting what each one showed.
  void expect_pauses(int pauses) {
    for (int i = 0; i < pauses; ++i) {
      v.machine().when_idle([this] {
        const int row = v.rs().CursorRow;
        seen.push_back({row, v.rs().CursorCol, test::trimmed_row(v.page(), row)});
        v.machine().press(keys::kEscape);
      });
    }
  }

  test::Viewing v;
  std::vector<PauseSeen> seen;
};

TEST_F(PagePause, ThirtyLinesPauseOnceAfterThe24th) {
  expect_pauses(1);
  EXPECT_EQ(v.draw(test::numbered_lines(30)), DrawingEnd::kEndOfFile);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].row, 23);  // the cursor has not moved on yet
  EXPECT_EQ(seen[0].cursor_row_text, "L024");
  EXPECT_EQ(test::trimmed_row(v.page(), 23), "L030");
}

TEST_F(PagePause, FortyEightLinesPauseTwiceTheSecondOnTheBottomRow) {
  expect_pauses(2);
  v.draw(test::numbered_lines(48));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].row, 24);
  EXPECT_EQ(seen[1].cursor_row_text, "L048");
}

TEST_F(PagePause, WrapsCountAsLineAdvances) {
  // 11 lines of 80 characters and CR LF make 22 advances; 200 characters wrap twice more.
  std::string art;
  for (int i = 0; i < 11; ++i) art += std::string(80, 'w') + "\r\n";
  art += std::string(200, 'x');
  expect_pauses(1);
  v.draw(art);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].row, 23);
  EXPECT_EQ(v.rs().PageLineCount, 0);
}

TEST_F(PagePause, EraseToLineEndCountsButClearAndMovesDoNot) {
  expect_pauses(1);
  std::string art = test::numbered_lines(20) + "\x1b[2J\x1b[10;1H\x1b[K\x1b[K\x1b[K";
  v.draw(art);
  EXPECT_EQ(v.rs().PageLineCount, 23);
  v.draw("\x1b[K");
  EXPECT_EQ(seen.size(), 0u);  // the count started again with the new file
}

TEST_F(PagePause, AKeyAlreadyWaitingEndsThePauseAndIsUsedUp) {
  // The key comes with the line feed of the 24th line, just before the pause.
  v.machine().press_after_reads(24 * 6, keys::kEscape);
  EXPECT_EQ(v.draw(test::numbered_lines(30)), DrawingEnd::kEndOfFile);
  EXPECT_EQ(v.machine().keys_buffered(), 0u);
}

TEST_F(PagePause, ASecondWaitingKeyStopsTheDrawing) {
  v.machine().press_after_reads(24 * 6, 'a');
  v.machine().press_after_reads(24 * 6, 'b');
  EXPECT_EQ(v.draw(test::numbered_lines(30)), DrawingEnd::kStoppedByKey);
  EXPECT_EQ(v.rs().CursorRow, 24);
  EXPECT_EQ(test::trimmed_row(v.page(), 23), "L024");
  EXPECT_EQ(v.machine().keys_buffered(), 0u);
}

TEST(PagePauseOff, NeverPausesNorCounts) {
  test::Viewing v;
  v.draw(test::numbered_lines(100));
  EXPECT_EQ(v.rs().PageLineCount, 0);
}

}  // namespace
}  // namespace kib
