// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "art_bytes.h"
#include "formats/decoders.h"

namespace kib {
namespace {

using test::be32;
using test::Bytes;
using test::bytes;
using test::cat;

// Builds small TundraDraw files from this signature, command bytes and big-endian numbers, and
// checks the cells they decode to. The decoder carries a position and two colours through the
// file: a glyph takes both colours and moves the position on, and a command changes one or the
// other for what follows.
const Bytes kHeader = test::tundra_signature();

// A colour takes four bytes in the file, a zero and then red, green and blue.
Bytes rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return {0, r, g, b};
}

TEST(TundraDraw, ColourCommandsDrawTheirGlyphInNewColoursStartingBlackOnBlack) {
  const ArtRgb black{0, 0, 0}, red{255, 0, 0}, green{0, 128, 0}, blue{0, 0, 200}, grey{9, 9, 9};
  // The glyph stands between the command byte and its colours. Command 2 sets the foreground, 4
  // the background, and 6 both, foreground first. The last glyph changes only the foreground, so
  // it keeps the grey behind e.
  const Bytes file = cat({kHeader, bytes("a"),  // black on black
                          bytes("\x02"
                                "b"),
                          rgb(255, 0, 0),  // red on black
                          bytes("c"),      // the colours stay
                          bytes("\x04"
                                "d"),
                          rgb(0, 128, 0),  // red on green
                          bytes("\x06"
                                "e"),
                          rgb(0, 0, 200), rgb(9, 9, 9),         // blue on grey
                          bytes("\x02\x01"), rgb(255, 0, 0)});  // glyph 1, drawn
  const ArtPicture p = decode_tundra(file, 80);
  EXPECT_EQ(p.width, 80u);
  const ArtRgbPair expected[] = {{black, black}, {red, black}, {red, black},
                                 {red, green},   {blue, grey}, {red, grey}};
  const std::uint8_t glyphs[] = {'a', 'b', 'c', 'd', 'e', 1};
  for (std::size_t col = 0; col < 6; ++col) {
    EXPECT_EQ(p.cell(0, col), (ArtCell{glyphs[col], 0x07, expected[col]})) << "column " << col;
  }
}

TEST(TundraDraw, PositionsAreRowThenColumnBigEndianAndEveryOtherByteIsAGlyph) {
  // X lands in column 3, the last of four, so the CR goes to row 3. The second position jumps back
  // up, and F still wraps to row 1 although rows 2 and 3 exist already.
  const Bytes file = cat({kHeader, bytes("\x01"), be32(2), be32(3), bytes("X\r\n"), bytes("\x01"),
                          be32(0), be32(0), bytes("ABCDEF")});
  const ArtPicture p = decode_tundra(file, 4);
  ASSERT_EQ(p.rows.size(), 4u);
  EXPECT_EQ(test::glyphs(p, 0), "ABCD");
  EXPECT_EQ(test::glyphs(p, 1), "EF  ");
  EXPECT_EQ(test::glyphs(p, 2), "   X");
  EXPECT_EQ(test::glyphs(p, 3), "\r\n  ")
      << "CR and LF after X are glyphs, wrapped to the next row";
}

TEST(TundraDraw, APositionPastTheLastColumnDropsGlyphsUntilTheNextPosition) {
  // Column 9 lies outside a width of 4. Wrapping "lost" instead of dropping it would put its
  // letters into the rows below.
  const Bytes file = cat({kHeader, bytes("\x01"), be32(0), be32(9), bytes("lost"), bytes("\x01"),
                          be32(1), be32(0), bytes("ok")});
  const ArtPicture p = decode_tundra(file, 4);
  EXPECT_EQ(test::glyphs(p, 0), "    ");
  EXPECT_EQ(test::glyphs(p, 1), "ok  ");
}

TEST(TundraDraw, AWidthOver1000FromTheSauceRecordIsCut) {
  // The file is 1200 columns wide and the picture keeps 1000. Glyphs wrap at the file's width, so
  // b belongs to column 1000 and is dropped; wrapping at 1000 would put it at the start of a
  // second row.
  const Bytes file = cat({kHeader, bytes("\x01"), be32(0), be32(999), bytes("ab")});
  const auto p = decode_art(ArtFormat::kTundraDraw, file, SauceValues{1, 8, 1200, 0});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 1000u);
  EXPECT_TRUE(p->width_cut);
  EXPECT_EQ(p->cell(0, 999).glyph, 'a');
  EXPECT_EQ(p->rows.size(), 1u) << "b lies in column 1000, outside the picture";
}

}  // namespace
}  // namespace kib
