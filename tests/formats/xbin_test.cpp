// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "art_bytes.h"
#include "formats/decoders.h"

namespace kib {
namespace {

using test::Bytes;
using test::bytes;
using test::cat;
using test::xbin_header;

namespace flag {
// Builds XBin files block by block and checks the picture, palette and font decoded from them.
// After the header come the palette, the font and the cells, in this order, and the flags alone
// tell which blocks are there, so a flag without its block would shift everything behind it.
// Compressed cells are tested with bytes written by hand and with an encoder whose output must
// decode to the cells it was given.
constexpr std::uint8_t kPalette = 0x01, kFont = 0x02, kCompress = 0x04, kNonBlink = 0x08,
                       k512 = 0x10;
}

// Three colours given, the rest 0: 6-bit components widened to 8 bits.
Bytes palette_bytes() {
  Bytes palette(48, 0);
  // Each colour has three bytes, so component c of colour n is at 3 * n + c. Widening repeats the
  // top two bits below the six: 32 becomes 128 + 2 = 130, and 63 becomes 252 + 3 = 255, where a
  // plain shift would stop at 252.
  palette[0] = 63;     // colour 0 red: 255
  palette[4] = 32;     // colour 1 green: 130
  palette[8] = 1;      // colour 2 blue: 4
  palette[47] = 0xFF;  // colour 15 blue: only the 6 bits a VGA DAC takes, 63
  return palette;
}

TEST(XBin, RawCellsWithTheFilesOwnPalette) {
  const Bytes file = cat({xbin_header(3, 2, 16, flag::kPalette), palette_bytes(),
                          bytes("A\x01"
                                "B\x02"
                                "C\x03"
                                "D\x84"
                                "E\x15"
                                "F\x06")});
  const ArtPicture p = decode_xbin(file);
  EXPECT_EQ(p.width, 3u);
  EXPECT_EQ(test::glyphs(p, 0), "ABC");
  EXPECT_EQ(test::glyphs(p, 1), "DEF");
  // Bit 7 of 0x84 stays in the attribute; whether it means blinking or a bright background is told
  // by the picture's ice flag.
  EXPECT_EQ(test::attributes(p, 1), (std::vector<int>{0x84, 0x15, 0x06}));
  ASSERT_TRUE(p.palette);
  EXPECT_EQ((*p.palette)[0], (ArtRgb{255, 0, 0}));
  EXPECT_EQ((*p.palette)[1], (ArtRgb{0, 130, 0}));
  EXPECT_EQ((*p.palette)[2], (ArtRgb{0, 0, 4}));
  EXPECT_EQ((*p.palette)[15], (ArtRgb{0, 0, 255}));
  EXPECT_FALSE(p.font);
  EXPECT_FALSE(p.ice) << "without the non-blink flag, bit 7 blinks";
  EXPECT_FALSE(p.width_cut);
}

TEST(XBin, CompressedCellsOfTheFourRunTypes) {
  // Row 0: [00,1] two pairs, [01,1] one glyph with two attributes.
  // Row 1: [10,2] one attribute with three glyphs, [11,0] one cell once.
  const Bytes cells = bytes(
      "\x01"
      "A\x01"
      "B\x02"
      "\x41"
      "C\x03\x04"
      "\x82\x05"
      "DEF"
      "\xC0"
      "G\x06");
  // The top two bits of a run's first byte are its type, the low six its length less one: 0x82 is
  // type 2 with three cells. Type 1 gives the glyph first and then the attributes, type 2 the
  // attribute first and then the glyphs.
  const ArtPicture p =
      decode_xbin(cat({xbin_header(4, 2, 16, flag::kCompress | flag::kNonBlink), cells}));
  EXPECT_EQ(test::glyphs(p, 0), "ABCC");
  EXPECT_EQ(test::attributes(p, 0), (std::vector<int>{0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(test::glyphs(p, 1), "DEFG");
  EXPECT_EQ(test::attributes(p, 1), (std::vector<int>{0x05, 0x05, 0x05, 0x06}));
  EXPECT_TRUE(p.ice) << "the non-blink flag";
  EXPECT_FALSE(p.palette);
}

TEST(XBin, ACompressedRunOf64CellsCrossesNoPictureEnd) {
  // [11,63]: 64 cells of one kind, on a picture of 10 x 2: 20 are drawn, the rest has no place.
  const ArtPicture p =
      decode_xbin(cat({xbin_header(10, 2, 16, flag::kCompress), bytes("\xFFZ\x1F")}));
  // The next lines read both rows, so a wrong count ends the test here.
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(test::glyphs(p, 0), "ZZZZZZZZZZ");
  EXPECT_EQ(test::glyphs(p, 1), "ZZZZZZZZZZ");
  EXPECT_EQ(p.cell(1, 9).attribute, 0x1F);
}

TEST(XBin, AFontOfHeight8) {
  const Bytes font = test::counting(8 * 256, 7);
  const ArtPicture p = decode_xbin(cat({xbin_header(2, 1, 8, flag::kFont), font,
                                        bytes("a\x07"
                                              "b\x70")}));
  ASSERT_TRUE(p.font);
  EXPECT_EQ(p.font->height, 8);
  EXPECT_EQ(p.font->glyph_count, 256);
  // Equal bytes show that the font was taken from the right place and in full length, 8 * 256 =
  // 2048 bytes.
  EXPECT_EQ(p.font->bytes, font);
  EXPECT_EQ(test::glyphs(p, 0), "ab") << "the cells start after the font";
  EXPECT_EQ(p.cell(0, 1).attribute, 0x70);
}

TEST(XBin, FiveHundredAndTwelveGlyphsSelectedByAttributeBit3) {
  const Bytes font = test::counting(16 * 512);
  const ArtPicture p = decode_xbin(
      cat({xbin_header(3, 1, 16, flag::kFont | flag::k512 | flag::kPalette), palette_bytes(), font,
           bytes("A\x07"
                 "A\x0F"
                 "A\x88")}));
  ASSERT_TRUE(p.font);
  EXPECT_EQ(p.font->glyph_count, 512);
  EXPECT_EQ(p.font->bytes.size(), 16u * 512u);
  EXPECT_EQ(font_glyph(p.cell(0, 0), *p.font), 65u);
  // 0x0F has bit 3 set, which selects the upper half of the font: 256 + 65 = 321. In 0x07 the bit
  // is clear, and the glyph number stays 65.
  EXPECT_EQ(font_glyph(p.cell(0, 1), *p.font), 256u + 65u);
  EXPECT_EQ(font_glyph(p.cell(0, 2), *p.font), 256u + 65u);
  EXPECT_EQ(p.cell(0, 1).attribute, 0x0F) << "the attribute stays as the file gives it";
}

TEST(XBin, The512FlagWithoutAFontIsNoFont) {
  // No font block follows the header, so the decoder must not skip 8192 bytes for one; Q is the
  // first byte of the cells.
  const ArtPicture p = decode_xbin(cat({xbin_header(1, 1, 16, flag::k512), bytes("Q\x0F")}));
  EXPECT_FALSE(p.font);
  EXPECT_EQ(p.cell(0, 0).glyph, 'Q');
  ArtFont font;
  EXPECT_EQ(font_glyph(p.cell(0, 0), font), 'Q') << "a font of 256 glyphs ignores bit 3";
}

// An encoder of XBin's compression, row by row: at each cell the longest of the
// four run types, up to 64 cells.
Bytes compress_rows(const std::vector<std::vector<ArtCell>>& rows) {
  Bytes out;
  for (const auto& row : rows) {
    // Each turn writes one run and moves on by its length, which is at least 1, so the loop ends.
    // A run does not go over the end of its row.
    for (std::size_t at = 0; at < row.size();) {
      // Counts how many cells from here on match the first one, itself included. Each is compared
      // with the first cell, not with its neighbour.
      const auto run_of = [&](auto same) {
        std::size_t n = 1;
        while (at + n < row.size() && n < 64 && same(row[at], row[at + n])) ++n;
        return n;
      };
      const std::size_t cells = run_of([](auto& a, auto& b) { return a == b; });
      const std::size_t glyphs = run_of([](auto& a, auto& b) { return a.glyph == b.glyph; });
      const std::size_t attributes =
          run_of([](auto& a, auto& b) { return a.attribute == b.attribute; });
      // The length goes in less one, so n must be from 1 to 64: type 3 with 64 cells is 0xFF,
      // while 65 would spill into the type bits.
      const auto head = [&out](int type, std::size_t n) {
        out.push_back(static_cast<std::uint8_t>(type << 6 | (n - 1)));
      };
      // Equal cells have equal glyphs and equal attributes, so this run is never the longest
      // alone; it is chosen when neither of the others reaches further, as it takes just two bytes
      // after its head. For A\x07 A\x07 A\x01 the counts are 2, 3 and 2, and the glyph run wins.
      if (cells > 1 && cells >= glyphs && cells >= attributes) {
        head(3, cells);
        out.push_back(row[at].glyph);
        out.push_back(row[at].attribute);
        at += cells;
      } else if (glyphs > 1 && glyphs >= attributes) {
        head(1, glyphs);
        out.push_back(row[at].glyph);
        for (std::size_t i = 0; i < glyphs; ++i) out.push_back(row[at + i].attribute);
        at += glyphs;
      } else if (attributes > 1) {
        head(2, attributes);
        out.push_back(row[at].attribute);
        for (std::size_t i = 0; i < attributes; ++i) out.push_back(row[at + i].glyph);
        at += attributes;
      } else {
        // Raw runs are written one cell at a time. Longer ones are left to the hand-written bytes
        // above, where 0x01 holds two pairs.
        head(0, 1);
        out.push_back(row[at].glyph);
        out.push_back(row[at].attribute);
        at += 1;
      }
    }
  }
  return out;
}

TEST(XBin, CompressedPicturesDecodeToTheCellsTheyWereMadeOf) {
  // Cells from few glyphs and attributes, so that every run type occurs, at odd widths.
  std::uint32_t seed = 12345;
  // The sum wraps at 32 bits, which is well defined for unsigned numbers, and the fixed seed gives
  // the same pictures in each run. The result comes from the upper half because the low bits of
  // such a generator repeat after a few steps.
  const auto next = [&seed](std::uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % range;
  };
  // At width 1 each run is a single cell, since the encoder starts afresh with every row.
  for (const std::size_t width : {1u, 7u, 80u, 131u}) {
    SCOPED_TRACE(width);
    std::vector<std::vector<ArtCell>> rows(9, std::vector<ArtCell>(width));
    for (auto& row : rows) {
      for (auto& cell : row) {
        cell.glyph = static_cast<std::uint8_t>("ab\xDB\xB0"[next(4)]);
        // Gives 0x00, 0x41 or 0x82; with four glyphs that makes twelve kinds of cell, few enough
        // for neighbours to match often.
        cell.attribute = static_cast<std::uint8_t>(next(3) * 0x41);
      }
    }
    const ArtPicture p = decode_xbin(
        cat({xbin_header(width, rows.size(), 16, flag::kCompress), compress_rows(rows)}));
    EXPECT_EQ(p.rows, rows);
  }
}

TEST(XBin, AWidthOver1000IsCutTo1000) {
  Bytes cells;
  // The x cells fill columns 1000 to 1199 of row 0, the part that is cut off. A decoder that
  // stepped by 1000 cells instead of 1200 would begin row 1 with them.
  for (int i = 0; i < 1200 * 2; ++i) {
    cells.push_back(i < 1000 ? 'a' : (i < 1200 ? 'x' : 'b'));
    cells.push_back(0x07);
  }
  const ArtPicture p = decode_xbin(cat({xbin_header(1200, 2, 16, 0), cells}));
  EXPECT_EQ(p.width, 1000u);
  EXPECT_TRUE(p.width_cut);
  EXPECT_EQ(test::glyphs(p, 0), std::string(1000, 'a'));
  EXPECT_EQ(test::glyphs(p, 1), std::string(1000, 'b')) << "row 1 starts at the file's cell 1200";
}

}  // namespace
}  // namespace kib
