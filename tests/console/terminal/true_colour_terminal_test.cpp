// SPDX-License-Identifier: MIT
// The true-colour pair on the terminal: the presenter repaints a cell whose colour alone
// changed, and the painter sends each half as exactly as the terminal can show it.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal/presenter.h"
#include "support/page_text.h"

namespace kib::terminal {
namespace {

using kib::test::blank_page;

// Checks colours of a cell's own, beyond its attribute, first through the presenter and then
// through the cell painter. The first test sends one page three times and changes only the colour
// plane before the second frame: index 5 * 80 + 7 is cell (5, 7), placed as 6;8, and the third
// frame is empty because the presenter remembers these colours too. The parameterised test paints
// a single cell at a given colour depth and compares the entire output.
TEST(TrueColourTerminal, ACellWhoseColourAloneChangesIsRepainted) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  TextPage page = blank_page();
  ColourPlane plane;
  std::string first;
  presenter.present(page, {}, true, first, plane);
  plane.set(5 * kScreenCols + 7, 1, ColourPair{own_colour(1, 2, 3), own_colour(250, 128, 0)});
  std::string second;
  presenter.present(page, {}, true, second, plane);
  EXPECT_NE(second.find("\x1b[6;8H"), std::string::npos) << second;
  EXPECT_NE(second.find("38;2;1;2;3;48;2;250;128;0m"), std::string::npos) << second;
  std::string third;
  presenter.present(page, {}, true, third, plane);
  EXPECT_EQ(third, "");
}

struct DepthCase {
  const char* name;
  ColourDepth depth;
  ColourPair pair;
  // Supplies each half that has no colour of its own: with 0x17 and only a foreground set, the
  // background is colour 1, sent as 0;0;170.
  std::uint8_t attr;
  std::string sgr;
};

class PainterDepths : public testing::TestWithParam<DepthCase> {};

TEST_P(PainterDepths, SendEachHalfAsNearAsTheTerminalShows) {
  const DepthCase& c = GetParam();
  // A new painter has sent no colours yet, so both halves must appear in the output.
  CellPainter painter(c.depth);
  std::string out;
  painter.paint(out, 'A', c.attr, c.pair);
  EXPECT_EQ(out, "\x1b[" + c.sgr + "mA");
}

// In the 256-colour palette 196 is pure red and 232 the grey 8, 8, 8. With 16 colours, 91 is a
// bright red foreground, 44 a blue background and 42 a green one; in the last case the 91 comes
// from the C of attribute 0x1C.
INSTANTIATE_TEST_SUITE_P(Depths, PainterDepths,
                         testing::Values(DepthCase{"Exact",
                                                   ColourDepth::kTrueColour,
                                                   {own_colour(1, 2, 3), kNoOwnColour},
                                                   0x17,
                                                   "38;2;1;2;3;48;2;0;0;170"},
                                         DepthCase{"Nearest256",
                                                   ColourDepth::k256,
                                                   {own_colour(255, 0, 0), own_colour(8, 8, 8)},
                                                   0x07,
                                                   "38;5;196;48;5;232"},
                                         DepthCase{"Nearest16",
                                                   ColourDepth::k16,
                                                   {own_colour(250, 90, 80), own_colour(0, 0, 160)},
                                                   0x07,
                                                   "91;44"},
                                         DepthCase{"EachHalfFallsBackOnItsOwn",
                                                   ColourDepth::k16,
                                                   {kNoOwnColour, own_colour(0, 170, 0)},
                                                   0x1C,
                                                   "91;42"}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kib::terminal
