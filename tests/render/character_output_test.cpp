// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/viewing.h"

namespace kib {
namespace {

using test::Cell;
using test::cell_at;

// Draws byte strings through a test::Viewing and checks the characters on the page, the cursor,
// and in places the file status and scrollback. Plain cases sit in a table run by CharacterOutput,
// while cases that need other checks are tests of their own. Each test starts from a fresh
// Viewing, so nothing carries over. Checked rows and columns count from 0, but positions in escape
// sequences count from 1: "25;80H" is cell (24, 79).
struct DrawCase {
  const char* name;
  std::string bytes;
  // Only the cells listed are compared, so a cell that must stay blank needs an entry with a
  // space.
  std::vector<std::pair<std::pair<int, int>, char>> cells;  // (row, col) -> character
  int row;
  int col;
};

class CharacterOutput : public testing::TestWithParam<DrawCase> {};

TEST_P(CharacterOutput, DrawsCellsAndLeavesTheCursor) {
  const DrawCase& c = GetParam();
  test::Viewing v;
  v.draw(c.bytes);
  for (const auto& [where, ch] : c.cells) {
    EXPECT_EQ(cell_at(v.page(), where.first, where.second).ch, static_cast<std::uint8_t>(ch))
        << "at " << where.first << "," << where.second;
  }
  EXPECT_EQ(v.rs().CursorRow, c.row);
  EXPECT_EQ(v.rs().CursorCol, c.col);
}

// A carriage return starts the new row and uses up the next byte whatever it is: "\rXY" loses the
// X and puts Y at (1, 0). The 80th character wraps at once to (1, 0), so a CR LF after it moves on
// to row 2 and leaves row 1 empty. The Ctrl-Z literal is split because "\x1AB" would be read as
// one escape, and the control codes need a length because they begin with a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Bytes, CharacterOutput,
    testing::Values(DrawCase{"CrLfStartsANewRow",
                             "AB\r\nC",
                             {{{0, 0}, 'A'}, {{0, 1}, 'B'}, {{1, 0}, 'C'}, {{0, 2}, ' '}},
                             1,
                             1},
                    DrawCase{"LineFeedAloneStartsANewRow",
                             "A\nB",
                             {{{0, 0}, 'A'}, {{0, 1}, ' '}, {{1, 0}, 'B'}},
                             1,
                             1},
                    DrawCase{"CarriageReturnTakesTheLineFeedWithIt",
                             "A\r\n\nB",
                             {{{0, 0}, 'A'}, {{1, 0}, ' '}, {{2, 0}, 'B'}},
                             2,
                             1},
                    DrawCase{"CarriageReturnSwallowsTheNextByte",
                             "\rXY",
                             {{{1, 0}, 'Y'}, {{0, 0}, ' '}, {{1, 1}, ' '}},
                             1,
                             1},
                    DrawCase{"CtrlZEndsTheText",
                             "A\x1A"
                             "B\r\nC",
                             {{{0, 0}, 'A'}, {{0, 1}, ' '}, {{1, 0}, ' '}},
                             0,
                             1},
                    DrawCase{"ControlCodesAreGlyphs",
                             std::string("\x00\x07\x08\x09", 4),
                             {{{0, 0}, '\0'}, {{0, 1}, '\x07'}, {{0, 2}, '\x08'}, {{0, 3}, '\x09'}},
                             0,
                             4},
                    DrawCase{"EightyCharactersThenCrLfLeaveAnEmptyRow",
                             std::string(80, 'x') + "\r\nY",
                             {{{0, 79}, 'x'}, {{1, 0}, ' '}, {{2, 0}, 'Y'}},
                             2,
                             1},
                    DrawCase{"WrapIsImmediate", std::string(80, 'x'), {{{0, 79}, 'x'}}, 1, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// There is no next byte to swallow here; the new row must come all the same, with the end of the
// file as status.
TEST(CharacterOutputEdges, CarriageReturnAtTheEndOfTheFileStillAdvances) {
  test::Viewing v;
  v.draw("AB\r");
  EXPECT_EQ(v.rs().CursorRow, 1);
  EXPECT_EQ(v.rs().CursorCol, 0);
  EXPECT_EQ(v.rs().FileStatus, file_status::kEndOfFile);
}

TEST(CharacterOutputEdges, DrawingAtTheLastCellScrollsWithABlankBottomRow) {
  test::Viewing v;
  // Blue background, then the very last cell.
  v.draw("\x1b[0;44m\x1b[25;80HZ");
  EXPECT_EQ(v.rs().CursorRow, 24);
  EXPECT_EQ(v.rs().CursorCol, 0);
  // Z was drawn on row 24 and moved up with the scroll its own wrap caused. 0x17 is background 1,
  // blue, with foreground 7.
  EXPECT_EQ(cell_at(v.page(), 23, 79), (Cell{'Z', 0x17}));
  EXPECT_TRUE(test::row_blank(v.page(), 24));
}

// The line end leads from row 30 to 31, seven past the bottom, yet the page scrolls by one row and
// the cursor is set to row 24.
TEST(CharacterOutputEdges, RowBelowTheBottomScrollsOnceAndLandsOnTheLastRow) {
  test::Viewing v;
  v.draw("top\x1b[31;1H\r\n");  // row 30, then a line end
  EXPECT_EQ(v.rs().CursorRow, 24);
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "");  // "top" scrolled off
  EXPECT_EQ(v.rs().ScrollbackUsed, 1);
}

// Moving up is not stopped at row 0, and a line end only adds one: -3 becomes -2, without a
// scroll.
TEST(CharacterOutputEdges, NegativeRowOnlyIncrements) {
  test::Viewing v;
  v.draw("\x1b[3A\r\n");  // row -3
  EXPECT_EQ(v.rs().CursorRow, -2);
  EXPECT_EQ(v.rs().ScrollbackUsed, 0);
}

TEST(CharacterOutputEdges, CellsOffThePageAreNotWrittenButTheCursorAdvances) {
  test::Viewing v;
  // Off the top, far past the bottom, and a wrapped row: nothing lands on the page.
  v.draw("\x1b[2J\x1b[5Aab\x1b[200;1Hcd\x1b[65535;1He");
  for (int r = 0; r < kScreenRows; ++r) EXPECT_TRUE(test::row_blank(v.page(), r)) << r;
  EXPECT_EQ(v.rs().CursorRow, -1);  // 65535 wraps to -1, which is not a 1-based row
  EXPECT_EQ(v.rs().CursorCol, 1);
}

// Column 85 is 80 + 5, hence the cell on the next row. The wrap then counts from the cursor's row
// 0, not from the row drawn on, so the cursor lands on row 1, in front of the Q.
TEST(CharacterOutputEdges, ColumnPastTheRowDrawsOnTheNextRowThenWraps) {
  test::Viewing v;
  v.draw("\x1b[1;1H\x1b[85CQ");  // column 85 of row 0 is cell (1, 5)
  EXPECT_EQ(cell_at(v.page(), 1, 5).ch, 'Q');
  EXPECT_EQ(v.rs().CursorRow, 1);
  EXPECT_EQ(v.rs().CursorCol, 0);
}

// Calls read_byte directly, with no drawing around it. CurChar becomes 0, which is also a drawable
// character, so only the status tells this from a zero byte in the text.
TEST(CharacterOutputEdges, NoFileOpenGivesStatus98) {
  test::Viewing v;
  v.program().ViewFile.open = false;
  read_byte(v.program());
  EXPECT_EQ(v.rs().FileStatus, file_status::kNoFileOpen);
  EXPECT_EQ(v.rs().CurChar, 0);
}

}  // namespace
}  // namespace kib
