// SPDX-License-Identifier: MIT
// Damaged files of each format draw what can be drawn and never read past their bytes (the
// sanitizer build and the fuzz target watch the reads).
#include <gtest/gtest.h>

#include "art_bytes.h"
#include "formats/decoders.h"

namespace kib {
namespace {

using test::be32;
using test::Bytes;
using test::bytes;
using test::cat;
using test::le16;
using test::xbin_header;

// Feeds the XBin, BIN, ADF, IDF and TundraDraw decoders files that are cut short, contradict
// themselves or ask for too much, and compares the picture's shape with what could still be drawn.
// Each table row decodes its file while the table is being built, and check then only compares.
// Damage shows in the picture itself, as missing rows, blanks, or an absent font or palette.
struct Expected {
  std::size_t width;
  std::size_t rows;
  std::string first_row;  // the glyphs of row 0, when there is one
  bool font = false;
  bool palette = false;
};

struct DamagedCase {
  const char* what;
  // The decoding is over before check names the case, so a crash inside a decoder happens without
  // the case's trace.
  ArtPicture picture;
  Expected expected;
};

void check(const DamagedCase& c) {
  SCOPED_TRACE(c.what);
  const ArtPicture& p = c.picture;
  EXPECT_EQ(p.width, c.expected.width);
  EXPECT_EQ(p.rows.size(), c.expected.rows);
  // A wrong row count does not stop the check, so row 0 is asked for only when it exists.
  if (!p.rows.empty()) {
    EXPECT_EQ(test::glyphs(p, 0), c.expected.first_row);
  }
  EXPECT_EQ(p.font.has_value(), c.expected.font);
  EXPECT_EQ(p.palette.has_value(), c.expected.palette);
  // Rows may be stored shorter than the width, as the empty ones further down are, but a longer
  // one would hold cells outside the picture.
  for (const auto& row : p.rows) EXPECT_LE(row.size(), p.width);
}

TEST(DamagedXBin, DrawsWhatCanBeDrawn) {
  // Cells are pairs of glyph and attribute, and half a pair is not drawn: "ab\x07" is the glyph a
  // with attribute 'b' and a lone byte, so one row of "a   " comes out where the header promises
  // 25. The run byte 0x05 announces six raw cells, of which only a is complete. 0xC5 announces one
  // cell six times, but its attribute is missing, so there is no row at all.
  const DamagedCase cases[] = {
      {"header cut short", decode_xbin(bytes("XBIN\x1A\x50")), {0, 0, ""}},
      {"no signature",
       decode_xbin(cat({bytes("XBIX\x1A"), le16(4), le16(1), {16, 0}})),
       {0, 0, ""}},
      {"header lies about the size",
       decode_xbin(cat({xbin_header(4, 25, 16, 0), bytes("ab\x07")})),
       {4, 1, "a   "}},
      {"cut in the palette",
       decode_xbin(cat({xbin_header(4, 1, 16, 0x01), Bytes(20, 1)})),
       {4, 0, ""}},
      {"cut in the font",
       decode_xbin(cat({xbin_header(4, 1, 16, 0x02), Bytes(4000, 1)})),
       {4, 0, ""}},
      {"a font of height 0 has no bytes",
       decode_xbin(cat({xbin_header(2, 1, 0, 0x02), bytes("ab\x07")})),
       {2, 1, "a "}},
      {"a font of height 40 is passed over",
       decode_xbin(cat({xbin_header(2, 1, 40, 0x02), Bytes(40 * 256, 0xFF), bytes("q\x07")})),
       {2, 1, "q "}},
      {"a raw run past the end of the data",
       decode_xbin(cat({xbin_header(8, 1, 16, 0x04), bytes("\x05"
                                                           "a\x07"
                                                           "b")})),
       {8, 1, "a       "}},
      {"a run's own bytes cut",
       decode_xbin(cat({xbin_header(8, 1, 16, 0x04), bytes("\xC5"
                                                           "z")})),
       {8, 0, ""}},
      {"width 0, compressed",
       decode_xbin(cat({xbin_header(0, 5, 16, 0x04), bytes("\xFF"
                                                           "a\x07")})),
       {0, 0, ""}},
      {"height 0", decode_xbin(cat({xbin_header(3, 0, 16, 0), bytes("a\x07")})), {3, 0, ""}},
  };
  for (const DamagedCase& c : cases) check(c);
}

TEST(DamagedBinAdfIdf, DrawWhatCanBeDrawn) {
  // The 3 is the last column, which makes the picture 4 wide. The bytes 01 00 05 open a run whose
  // cell would lie where the trailer begins; the decoder has to stop there and not take trailer
  // bytes for cells.
  const Bytes idf_run_cut = cat({test::idf_signature(), le16(0), le16(0), le16(3), le16(0),
                                 bytes("a\x07"), Bytes{0x01, 0x00, 0x05}, Bytes(4144, 0)});
  // BIN keeps whole rows only: two cells at width 160 give no row, while XBin and IDF fill a
  // started row with blanks. In the widest IDF the last column 65535 means 65536 columns, a number
  // that no longer fits 16 bits, and the cut to 1000 must come out of that. The ADF cut in its
  // font still has its palette.
  const DamagedCase cases[] = {
      {"BIN shorter than a row",
       decode_bin(bytes("a\x07"
                        "b\x07"),
                  160, false),
       {160, 0, ""}},
      {"BIN of an odd size",
       decode_bin(bytes("a\x07"
                        "b\x07"
                        "c"),
                  2, false),
       {2, 1, "ab"}},
      {"BIN of width 0", decode_bin(bytes("a\x07"), 0, false), {0, 0, ""}},
      {"ADF cut in the palette", decode_adf(Bytes(100, 1), false), {80, 0, ""}},
      {"ADF cut in the font",
       decode_adf(Bytes(1 + 192 + 1000, 1), false),
       {80, 0, "", false, true}},
      {"IDF shorter than its header", decode_idf(test::idf_signature()), {0, 0, ""}},
      {"IDF without its whole trailer",
       decode_idf(
           cat({test::idf_signature(), le16(0), le16(0), le16(3), le16(0), Bytes(400, 'x')})),
       {4, 0, ""}},
      {"IDF with a run cut at the end of its cells",
       decode_idf(idf_run_cut),
       {4, 1, "a   ", true, true}},
      {"IDF wider than 1000",
       decode_idf(cat({test::idf_signature(), le16(0), le16(0), le16(65535), le16(0),
                       bytes("k\x07"), Bytes(4144, 0)})),
       {1000, 1, "k" + std::string(999, ' '), true, true}},
  };
  for (const DamagedCase& c : cases) check(c);
}

TEST(DamagedTundraDraw, DrawsWhatCanBeDrawn) {
  const Bytes header = test::tundra_signature();
  // A command without all its operands draws nothing: b has two of its four colour bytes, and the
  // cut position three of its eight. The row 0xFFFFFFF0 must not make the decoder build the rows
  // before it, so "lost" leaves the picture without rows.
  const DamagedCase cases[] = {
      {"a colour command cut short",
       decode_tundra(cat({header,
                          bytes("a\x02"
                                "b"),
                          Bytes{0, 255}}),
                     4),
       {4, 1, "a   "}},
      {"a position cut short",
       decode_tundra(cat({header, bytes("a\x01"), Bytes{0, 0, 0}}), 4),
       {4, 1, "a   "}},
      {"no header: read from the first byte", decode_tundra(bytes("hi"), 4), {4, 1, "hi  "}},
      {"a header alone", decode_tundra(header, 80), {80, 0, ""}},
      {"a row past the most kept",
       decode_tundra(cat({header, bytes("\x01"), be32(0xFFFFFFF0), be32(0), bytes("lost")}), 4),
       {4, 0, ""}},
  };
  for (const DamagedCase& c : cases) check(c);
}

TEST(DamagedTundraDraw, ARowFarDownKeepsTheRowsBeforeItEmpty) {
  const ArtPicture p = decode_tundra(
      cat({test::tundra_signature(), bytes("\x01"), be32(60000), be32(1), bytes("z")}), 80);
  // Rows count from 0, so a glyph in row 60000 needs 60001 of them. The test stops here on a wrong
  // count, since the lines below index the rows directly.
  ASSERT_EQ(p.rows.size(), 60001u);
  EXPECT_TRUE(p.rows[59999].empty());
  EXPECT_EQ(p.cell(60000, 1).glyph, 'z');
}

}  // namespace
}  // namespace kib
