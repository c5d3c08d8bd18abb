// SPDX-License-Identifier: MIT
// PC colours on terminals of each colour depth.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal/cell_painter.h"
#include "console/terminal/colour.h"

namespace kib::terminal {
namespace {

// Follows a PC colour from its attribute byte to the escape sequence a terminal receives. The
// environment selects a colour depth, the depth selects how a colour number is written, and
// CellPainter joins the foreground and background parameters into one sequence before the
// character. The painter remembers the colours it last sent, so its output depends on the cells
// painted before and on forget().
TEST(TerminalColour, DepthFromTheEnvironment) {
  struct Case {
    const char* term;
    const char* colorterm;
    ColourDepth depth;
  };
  // COLORTERM counts just for the values truecolor and 24bit; otherwise TERM has to contain
  // 256color in that spelling, and the rest fall back to 16 colours.
  const Case cases[] = {
      {"xterm-256color", "truecolor", ColourDepth::kTrueColour},
      {"xterm-kitty", "truecolor", ColourDepth::kTrueColour},
      {"alacritty", "24bit", ColourDepth::kTrueColour},
      {"xterm-256color", "", ColourDepth::k256},
      {"tmux-256color", "", ColourDepth::k256},
      {"screen-256color", "", ColourDepth::k256},
      {"rxvt-unicode-256color", "rxvt-xpm", ColourDepth::k256},
      {"xterm", "", ColourDepth::k16},
      {"screen", "", ColourDepth::k16},
      {"linux", "", ColourDepth::k16},
      {"xterm-256colour", "", ColourDepth::k16},
      {"vt100", "yes", ColourDepth::k16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colour_depth_for(c.term, c.colorterm), c.depth) << c.term << " / " << c.colorterm;
  }
}

TEST(TerminalColour, EachPcColourAtEachDepth) {
  struct Case {
    int pc;
    Rgb vga;
    int ansi;
    int nearest;
  };
  // Blue and red swap places between PC and ANSI numbering; the 256-colour entries are the
  // nearest of the cube and grey ramp.
  const Case cases[] = {
      {0, {0x00, 0x00, 0x00}, 0, 16},    {1, {0x00, 0x00, 0xAA}, 4, 19},
      {2, {0x00, 0xAA, 0x00}, 2, 34},    {3, {0x00, 0xAA, 0xAA}, 6, 37},
      {4, {0xAA, 0x00, 0x00}, 1, 124},   {5, {0xAA, 0x00, 0xAA}, 5, 127},
      {6, {0xAA, 0x55, 0x00}, 3, 130},   {7, {0xAA, 0xAA, 0xAA}, 7, 248},
      {8, {0x55, 0x55, 0x55}, 8, 240},   {9, {0x55, 0x55, 0xFF}, 12, 63},
      {10, {0x55, 0xFF, 0x55}, 10, 83},  {11, {0x55, 0xFF, 0xFF}, 14, 87},
      {12, {0xFF, 0x55, 0x55}, 9, 203},  {13, {0xFF, 0x55, 0xFF}, 13, 207},
      {14, {0xFF, 0xFF, 0x55}, 11, 227}, {15, {0xFF, 0xFF, 0xFF}, 15, 231},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vga_rgb(c.pc), c.vga) << "PC colour " << c.pc;
    EXPECT_EQ(ansi_colour(c.pc), c.ansi) << "PC colour " << c.pc;
    EXPECT_EQ(nearest_256(c.vga), c.nearest) << "PC colour " << c.pc;
  }
}

// The parameters come without the introducer and the final m, so that two colours can share a
// sequence. With 16 colours the base is 30, or 90 for bright ones, plus 10 for a background: PC 12
// is ANSI 9, bright red, hence 101.
TEST(TerminalColour, SgrParameters) {
  struct Case {
    ColourDepth depth;
    int pc;
    bool background;
    const char* sgr;
  };
  const Case cases[] = {
      {ColourDepth::kTrueColour, 6, false, "38;2;170;85;0"},
      {ColourDepth::kTrueColour, 1, true, "48;2;0;0;170"},
      {ColourDepth::kTrueColour, 15, false, "38;2;255;255;255"},
      {ColourDepth::k256, 4, false, "38;5;124"},
      {ColourDepth::k256, 7, true, "48;5;248"},
      {ColourDepth::k16, 1, false, "34"},
      {ColourDepth::k16, 4, false, "31"},
      {ColourDepth::k16, 9, false, "94"},
      {ColourDepth::k16, 14, false, "93"},
      {ColourDepth::k16, 6, true, "43"},
      {ColourDepth::k16, 0, true, "40"},
      // The bright backgrounds that iCE colours use.
      {ColourDepth::k16, 12, true, "101"},
      {ColourDepth::k16, 15, true, "107"},
      {ColourDepth::k256, 9, true, "48;5;63"},
      {ColourDepth::kTrueColour, 14, true, "48;2;255;255;85"},
  };
  for (const Case& c : cases) {
    std::string out;
    append_colour(out, c.depth, c.pc, c.background);
    EXPECT_EQ(out, c.sgr) << "PC colour " << c.pc << (c.background ? " background" : "");
  }
}

// The low four bits are the foreground and bits 4 to 6 the background: 1Eh is colour 14 on 1.
TEST(TerminalColour, AttributeBitsBlinkNeverBrighten) {
  EXPECT_EQ(foreground_of(0x1E), 14);
  EXPECT_EQ(background_of(0x1E), 1);
  EXPECT_EQ(background_of(0xF0), 7) << "bit 7 blinks; the background stays 0-7";
  EXPECT_TRUE(blinks(0x8F));
  EXPECT_FALSE(blinks(0x7F));
}

TEST(TerminalColour, PainterSendsOnlyTheColoursThatChange) {
  // The painter lives through the whole test, while the output is cleared after each step to show
  // what that one cell added.
  CellPainter painter(ColourDepth::k16);
  std::string out;
  painter.paint(out, 'A', 0x1E);
  EXPECT_EQ(out, "\x1b[93;44mA");
  out.clear();
  painter.paint(out, 'B', 0x1E);
  EXPECT_EQ(out, "B");
  out.clear();
  painter.paint(out, 'C', 0x1C);  // the same background: only the foreground
  EXPECT_EQ(out, "\x1b[91mC");
  out.clear();
  // Here the background is taken from all four high bits: 9 is ANSI 12, written as 104.
  // background_of would give 1 for the same byte.
  painter.paint(out, 'D', 0x9C);  // bit 7 as painted: the bright form of the background
  EXPECT_EQ(out, "\x1b[104mD");
  out.clear();
  painter.paint(out, 0xDB, 0x4C);
  EXPECT_EQ(out, "\x1b[41m█");
  out.clear();
  // After forget() both colours are sent again although the attribute is the same as before.
  painter.forget();
  painter.paint(out, 0x01, 0x4C);
  EXPECT_EQ(out, "\x1b[91;41m☺");
}

}  // namespace
}  // namespace kib::terminal
