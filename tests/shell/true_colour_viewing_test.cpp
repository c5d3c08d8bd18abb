// SPDX-License-Identifier: MIT
// The true-colour pair on the page: which cells a drawing gives it, what scrolls, the
// scroll-back store, review, the next file and a pick box do with the plane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picklist/picklist.h"
#include "support/viewing.h"

namespace kib {
namespace {

// Draws short byte strings through a test::Viewing and then reads the colour plane, which holds a
// foreground and background pair for each cell beside the page itself. A table of drawings checks
// single cells; the separate tests follow the plane through a second file, the stored rows and a
// pick box. The default pair kNone stands for a cell with no colours of its own.
constexpr OwnColour kBlue = own_colour(1, 2, 3);
constexpr ColourPair kNone{};

// Cells count from zero, while cursor sequences count from one: ESC [1;70H is cell 0,69.
ColourPair pair_at(test::Viewing& v, int row, int col) {
  return v.machine().colour_plane().at(row * kScreenCols + col);
}

struct PlaneCase {
  const char* name;
  std::string bytes;
  std::vector<std::pair<std::pair<int, int>, ColourPair>> cells;
};

class PlaneCells : public testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneCells, TakeThePairWhereTheDrawingWrites) {
  const PlaneCase& c = GetParam();
  test::Viewing v;
  v.draw(c.bytes);
  // Only the listed cells are compared, so a case names the cells on both sides of an edge, such
  // as 0,68 and 0,69 for an erase from column 70.
  for (const auto& [where, want] : c.cells) {
    EXPECT_EQ(pair_at(v, where.first, where.second), want)
        << "cell " << where.first << "," << where.second;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Drawings, PlaneCells,
    testing::Values(
        PlaneCase{"Glyphs",
                  "\x1b[38;2;1;2;3mAB\x1b[0mC",
                  {{{0, 0}, {kBlue, 0}}, {{0, 1}, {kBlue, 0}}, {{0, 2}, kNone}}},
        PlaneCase{"EscAndAByteDrawn",
                  "\x1b[48;2;1;2;3m\x1b)",
                  {{{0, 0}, {0, kBlue}}, {{0, 1}, {0, kBlue}}}},
        PlaneCase{
            "EraseLine",
            "\x1b[48;2;1;2;3m\x1b[1;70H\x1b[K",
            {{{0, 68}, kNone}, {{0, 69}, {0, kBlue}}, {{0, 79}, {0, kBlue}}, {{1, 0}, kNone}}},
        PlaneCase{"ErasePage",
                  "A\x1b[48;2;1;2;3m\x1b[2J",
                  {{{0, 0}, {0, kBlue}}, {{24, 79}, {0, kBlue}}}},
        PlaneCase{"ErasePageWithoutAPair",
                  "\x1b[48;2;1;2;3m\x1b[2J\x1b[0m\x1b[2J",
                  {{{0, 0}, kNone}, {{24, 79}, kNone}}},
        // A row from a scroll is blank and has no colours of its own.
        PlaneCase{"ScrolledInRowIsPlain",
                  "\x1b[48;2;1;2;3m\x1b[25;1H\x1b[K",
                  {{{23, 0}, {0, kBlue}}, {{23, 79}, {0, kBlue}}, {{24, 0}, kNone}}},
        PlaneCase{
            "LineEndsDrawNothing", "\x1b[48;2;1;2;3m\r\n\n", {{{0, 0}, kNone}, {{1, 0}, kNone}}},
        PlaneCase{"PabloDrawColours", "\x1b[1;1;2;3t\x1b[0;1;2;3tX", {{{0, 0}, {kBlue, kBlue}}}},
        PlaneCase{"BrightBackgroundNeverBlinks",
                  "\x1b[5;104mX",
                  {{{0, 0}, {0, own_colour(0x55, 0x55, 0xFF)}}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The first drawing never resets its colours. If the pair carried over, "plain" would be written
// with it and the plane would not be clear.
TEST(TrueColourViewing, ThePlaneIsClearAtTheNextFileAndThePairStartsAnew) {
  test::Viewing v;
  v.draw("\x1b[38;2;1;2;3;48;2;1;2;3mcoloured\r\n");
  EXPECT_FALSE(v.machine().colour_plane().clear());
  v.draw("plain", "NEXT.ANS");
  EXPECT_TRUE(v.machine().colour_plane().clear());
  EXPECT_EQ(v.es().TruePair, kNone);
}

TEST(TrueColourViewing, StoredRowsComeBackWithTheirColours) {
  test::Viewing v;
  std::string art;
  // The red value is the line number, which ties each cell to its line. The 27 line ends take the
  // cursor three rows past row 24, so three rows go to the store.
  for (int line = 0; line < 27; ++line) {
    art += "\x1b[38;2;" + std::to_string(line) + ";0;0mL" + std::to_string(line) + "\r\n";
  }
  art += "\x1b[0m";
  for (int n = 0; n < 3; ++n) v.machine().when_idle_press(keys::kUp);
  // Down must end the wait with the page as it stands, since the checks run after view returns.
  v.machine().when_idle_press(keys::kDown);
  v.view(art);
  // Lines 0-2 scrolled off; three Up-arrows bring them back in turn, line 0 at the top.
  for (int row = 0; row < 4; ++row) {
    EXPECT_EQ(pair_at(v, row, 0).fg, own_colour(static_cast<std::uint8_t>(row), 0, 0)) << row;
    // The text is at most three characters long, so column 5 was never written.
    EXPECT_EQ(pair_at(v, row, 5).fg, kNoOwnColour) << row;
  }
}

TEST(TrueColourViewing, APickBoxSavesAndRestoresThePlaneAndDrawsPlainCells) {
  test::Viewing v;
  // Filling the page first gives each cell a known background that the box can disturb.
  v.draw("\x1b[48;2;1;2;3m\x1b[2J");
  PickContext ctx = v.program().pick_context();
  const OpenedPickBox opened = open_pick_box(ctx, 3, 5, 6, 2);
  // Both the checks and the close below depend on this save, so the test stops here without one.
  ASSERT_TRUE(opened.ScreenSave.has_value());
  EXPECT_EQ(pair_at(v, 2, 4), kNone);  // the frame
  EXPECT_EQ(pair_at(v, 3, 5), kNone);  // the blanked inside
  // This cell lies just left of the frame and must keep its background.
  EXPECT_EQ(pair_at(v, 2, 3).bg, kBlue);
  close_pick_box(ctx, opened.box, *opened.ScreenSave);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) ASSERT_EQ(pair_at(v, row, col).bg, kBlue);
  }
}

}  // namespace
}  // namespace kib
