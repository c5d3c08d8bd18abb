// SPDX-License-Identifier: MIT
// BIN, ADF and IDF: cells laid out at a width, with the palettes and fonts the files carry.
#include <gtest/gtest.h>

#include "art_bytes.h"
#include "formats/decoders.h"

namespace kib {
namespace {

using test::Bytes;
using test::bytes;
using test::cat;
using test::le16;

// `rows` rows of `columns` cells: row r is the letter 'A' + r in attribute r.
Bytes lettered_cells(std::size_t columns, std::size_t rows) {
  Bytes cells;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < columns; ++c) {
      cells.push_back(static_cast<std::uint8_t>('A' + r));
      cells.push_back(static_cast<std::uint8_t>(r));
    }
  }
  return cells;
}

TEST(Bin, ItsWidthComesFromTheSauceRecordAndAPartialLastRowIsLeftOut) {
  struct Case {
    const char* what;
    std::optional<SauceValues> sauce;
    std::size_t width;
    bool ice;
  };
  const Case cases[] = {
      {"no SAUCE: 160 columns", std::nullopt, 160, false},
      {"SAUCE binary text of width 160", SauceValues{5, 80, 0, 0}, 160, false},
      {"SAUCE binary text of width 80, iCE", SauceValues{5, 40, 0, 0x01}, 80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Three whole rows, then half a row.
    Bytes file = lettered_cells(c.width, 3);
    const Bytes half = lettered_cells(c.width / 2, 1);
    file.insert(file.end(), half.begin(), half.end());
    const auto picture = decode_art(ArtFormat::kBin, file, c.sauce);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, c.width);
    ASSERT_EQ(picture->rows.size(), 3u);
    EXPECT_EQ(test::glyphs(*picture, 2), std::string(c.width, 'C'));
    EXPECT_EQ(picture->cell(2, c.width - 1).attribute, 2);
    EXPECT_EQ(picture->ice, c.ice);
    EXPECT_FALSE(picture->font);
    EXPECT_FALSE(picture->palette);
  }
}

TEST(Adf, ItsPaletteTakesSixteenOfItsSixtyFourEntries) {
  Bytes palette(64 * 3);
  for (std::size_t entry = 0; entry < 64; ++entry)
    palette[entry * 3] = static_cast<std::uint8_t>(entry);
  const Bytes font = test::counting(4096, 3);
  const Bytes file = cat({bytes("\x01"), palette, font, lettered_cells(80, 2), bytes("Z\x07")});
  const ArtPicture p = decode_adf(file, true);
  EXPECT_EQ(p.width, 80u);
  ASSERT_EQ(p.rows.size(), 2u) << "the partial last row is left out";
  EXPECT_EQ(test::glyphs(p, 1), std::string(80, 'B'));
  EXPECT_TRUE(p.ice);
  ASSERT_TRUE(p.font);
  EXPECT_EQ(p.font->height, 16);
  EXPECT_EQ(p.font->bytes, font);
  ASSERT_TRUE(p.palette);
  const std::size_t entries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  for (std::size_t k = 0; k < 16; ++k) {
    EXPECT_EQ((*p.palette)[k].red, widen_vga_component(static_cast<std::uint8_t>(entries[k])))
        << "colour " << k;
  }
}

// The IDF header: the signature and the bounds x1, y1, x2, y2.
Bytes idf_header(unsigned x2) {
  return cat({test::idf_signature(), le16(0), le16(0), le16(x2), le16(24)});
}

Bytes idf_trailer(const Bytes& font) {
  Bytes palette(48, 0);
  palette[3 * 4] = 42;  // colour 4: red 42
  return cat({font, palette});
}

TEST(Idf, RunsAndPlainCellsAtTheBoundsWidthWithTheTrailingFontAndPalette) {
  const Bytes font = test::counting(4096, 9);
  // Width 4: a run of 5 R, a plain cell, a run whose count word has a high byte (2 cells), a
  // run of 0 (nothing).
  const Bytes cells =
      cat({Bytes{0x01, 0x00}, le16(5), bytes("R\x1F"), bytes("x\x02"), Bytes{0x01, 0x00},
           le16(0x0102), bytes("y\x03"), Bytes{0x01, 0x00}, le16(0), bytes("n\x04")});
  const ArtPicture p = decode_idf(cat({idf_header(3), cells, idf_trailer(font)}));
  EXPECT_EQ(p.width, 4u);
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(test::glyphs(p, 0), "RRRR");
  EXPECT_EQ(test::glyphs(p, 1), "Rxyy");
  EXPECT_EQ(test::attributes(p, 1), (std::vector<int>{0x1F, 0x02, 0x03, 0x03}));
  EXPECT_TRUE(p.ice);
  ASSERT_TRUE(p.font);
  EXPECT_EQ(p.font->bytes, font);
  ASSERT_TRUE(p.palette);
  EXPECT_EQ((*p.palette)[4], (ArtRgb{widen_vga_component(42), 0, 0}));
}

TEST(Idf, APartialLastRowIsKept) {
  const ArtPicture p = decode_idf(cat({idf_header(2),
                                       bytes("a\x01"
                                             "b\x01"
                                             "c\x01"
                                             "d\x01"),
                                       idf_trailer(Bytes(4096))}));
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(test::glyphs(p, 1), "d  ");
  EXPECT_EQ(p.cell(1, 1), ArtCell{}) << "past the row's end, blank";
}

}  // namespace
}  // namespace kib
