// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/viewing.h"

namespace kib {
namespace {

using test::Cell;
using test::cell_at;

// Sequences count rows and columns from 1, while row and col hold the zero-based CursorRow and
// CursorCol, so 5;10H expects 4 and 9.
struct MoveCase {
  const char* sequences;
  int row;
  int col;
};

TEST(CursorCommands, MoveTheDrawingPosition) {
  // An absent or zero parameter acts as 1, and H ignores a third one. Moves are not clamped to the
  // page: A from row 0 gives -1, and 100C gives column 100. A count of 32768 wraps to -32768 as a
  // 16-bit value, so B then moves up.
  const MoveCase cases[] = {
      {"\x1b[H", 0, 0},
      {"\x1b[0;0H", 0, 0},
      {"\x1b[1;1H", 0, 0},
      {"\x1b[5;10H", 4, 9},
      {"\x1b[5H", 4, 0},
      {"\x1b[;10H", 0, 9},
      {"\x1b[25;80H", 24, 79},
      {"\x1b[5;10;7H", 4, 9},
      {"\x1b[5;10f", 4, 9},
      {"\x1b[10;1H\x1b[A", 8, 0},
      {"\x1b[10;1H\x1b[0A", 8, 0},
      {"\x1b[10;1H\x1b[1A", 8, 0},
      {"\x1b[10;1H\x1b[3A", 6, 0},
      {"\x1b[3B", 3, 0},
      {"\x1b[B", 1, 0},
      {"\x1b[1;6H\x1b[10C", 0, 15},
      {"\x1b[1;6H\x1b[3D", 0, 2},
      {"\x1b[C", 0, 1},
      {"\x1b[A", -1, 0},
      {"\x1b[100C", 0, 100},
      {"\x1b[D", 0, -1},
      {"\x1b[99;200H", 98, 199},
      {"\x1b[32768B", -32768, 0},
  };
  for (const MoveCase& c : cases) {
    // A fresh viewing for each case puts the start at row 0, column 0, which the relative moves
    // rely on.
    test::Viewing v;
    v.draw(c.sequences);
    EXPECT_EQ(v.rs().CursorRow, c.row) << testing::PrintToString(std::string(c.sequences));
    EXPECT_EQ(v.rs().CursorCol, c.col) << testing::PrintToString(std::string(c.sequences));
  }
}

TEST(CursorCommands, SaveAndRestoreOnePositionAcrossFiles) {
  test::Viewing v;
  v.draw("\x1b[u");  // nothing saved yet: row 0, column 0
  EXPECT_EQ(v.rs().CursorRow, 0);
  v.draw("\x1b[7;9H\x1b[sdrawing\r\nmore\x1b[u");
  EXPECT_EQ(v.rs().CursorRow, 6);
  EXPECT_EQ(v.rs().CursorCol, 8);
  // Restoring does not use up the saved position: 5C moves to column 13, and the second restore
  // returns to column 8, still as saved in the file before.
  v.draw("abc\x1b[u\x1b[5C\x1b[u", "NEXT.ANS");
  EXPECT_EQ(v.rs().CursorRow, 6);
  EXPECT_EQ(v.rs().CursorCol, 8);
  EXPECT_EQ(v.es().SavedRow, 6);
}

TEST(CursorCommands, ClearScreenFillsInTextAttrAndStoresNothing) {
  for (const char* clear : {"\x1b[J", "\x1b[1J", "\x1b[2J"}) {
    test::Viewing v;
    v.draw(test::numbered_lines(30) + "\x1b[0;44m" + clear);
    const std::int32_t pos_before = v.rs().ScrollbackPos;
    // Colour 44 on the normal 07h gives 17h, the attribute the blank cells must carry.
    for (int r = 0; r < kScreenRows; ++r) ASSERT_TRUE(test::row_blank(v.page(), r, 0x17)) << r;
    EXPECT_EQ(v.rs().CursorRow, 0);
    EXPECT_EQ(v.rs().CursorCol, 0);
    EXPECT_EQ(v.rs().ScrollbackPos, pos_before);
  }
}

TEST(CursorCommands, BlankToLineEndAdvancesTheLine) {
  test::Viewing v;
  // The 480 letters fill rows 0 to 5 and leave the cursor on row 6, so 6;1H goes back to the last
  // full row.
  v.draw(std::string(80 * 6, 'x') + "\x1b[6;1H\x1b[0;41m\x1b[K");
  for (int c = 0; c < kScreenCols; ++c) ASSERT_EQ(cell_at(v.page(), 5, c), (Cell{' ', 0x47}));
  EXPECT_EQ(cell_at(v.page(), 4, 0).ch, 'x');
  EXPECT_EQ(v.rs().CursorRow, 6);
  EXPECT_EQ(v.rs().CursorCol, 0);
}

TEST(CursorCommands, BlankFromColumn74) {
  test::Viewing v;
  v.draw(std::string(80, 'x') + "\x1b[1;75H\x1b[K");
  EXPECT_EQ(test::row_text(v.page(), 0), std::string(74, 'x') + std::string(6, ' '));
  EXPECT_EQ(v.rs().CursorRow, 1);
  EXPECT_EQ(v.rs().CursorCol, 0);
}

TEST(CursorCommands, BlankOnTheBottomRowScrolls) {
  test::Viewing v;
  v.draw("top\x1b[25;1H\x1b[K");
  // Moving on from row 24 scrolls the page instead, so the cursor stays on the bottom row.
  EXPECT_EQ(v.rs().CursorRow, 24);
  EXPECT_EQ(v.rs().CursorCol, 0);
  EXPECT_EQ(v.rs().ScrollbackUsed, 1);  // "top" went into the store
}

TEST(CursorCommands, BlankThenCrLfSkipsARow) {
  test::Viewing v;
  // The blanking already ends on row 1, column 0; the line feed then moves to row 2, leaving row 1
  // empty.
  v.draw("\x1b[K\r\nX");
  EXPECT_EQ(cell_at(v.page(), 2, 0).ch, 'X');
}

TEST(CursorCommands, BlankPastTheRowDrawsOneSpaceAndWraps) {
  test::Viewing v;
  // Column 90 lies ten cells into the next row, as 90 - 80 = 10, so row 0 keeps its text.
  v.draw("ab\x1b[1;1H\x1b[90C\x1b[K");  // column 90: cell (1, 10)
  EXPECT_EQ(v.rs().CursorRow, 1);
  EXPECT_EQ(v.rs().CursorCol, 0);
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "ab");
}

}  // namespace
}  // namespace kib
