// SPDX-License-Identifier: MIT
#include "shell/pictures/pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "support/page_text.h"

namespace kib {
namespace {

// Checks the two fixed pictures as stored, then the pages they are copied onto. A picture is one
// unbroken run of character and attribute pairs, so for_each_cell works out a row and column for
// each pair, and the first two tests judge a cell by where it falls. Cells of the run outside the
// drawn areas must be spaces with attribute 0. The last test compares bytes instead, on a page
// filled beforehand with a marker value.
struct PictureCell {
  int row;
  int col;
  std::uint8_t ch;
  std::uint8_t attr;
};

template <typename Visit>
void for_each_cell(const FixedPicture& picture, Visit visit) {
  for (std::size_t k = 0; k < picture.cells.size() / 2; ++k) {
    // first_cell is an offset in bytes, two to a cell, so it is halved: 846 gives cell 423, which
    // on 80 columns is row 5, column 23.
    const int cell = picture.first_cell / 2 + static_cast<int>(k);
    visit(PictureCell{cell / kScreenCols, cell % kScreenCols, picture.cells[2 * k],
                      picture.cells[2 * k + 1]});
  }
}

// In code page 437 these are the space, the three shades, the full and half blocks, the small
// square and the middle dot.
bool is_block_character(std::uint8_t ch) {
  return ch == ' ' || (ch >= 0xB0 && ch <= 0xB2) || (ch >= 0xDB && ch <= 0xDF) || ch == 0xFE ||
         ch == 0xFA;
}

bool inside(const PictureCell& c, int top, int left, int bottom, int right) {
  return c.row >= top && c.row <= bottom && c.col >= left && c.col <= right;
}

TEST(TitlePicture, IsAManyColouredBlockDrawingInItsRectangle) {
  EXPECT_EQ(TitlePicture.first_cell, 846);
  EXPECT_EQ(TitlePicture.cells.size(), 1485u * 2);
  std::set<int> colours;
  int drawn = 0;
  for_each_cell(TitlePicture, [&](const PictureCell& c) {
    EXPECT_EQ(c.attr & 0x80, 0) << "no blinking cell at " << c.row << "," << c.col;
    // The run goes from row 5, column 23 to row 23, column 67 and so crosses the side margins of
    // the rows between.
    if (!inside(c, 5, 11, 23, 67)) {
      EXPECT_EQ(c.ch, ' ') << c.row << "," << c.col;
      EXPECT_EQ(c.attr, 0x00) << c.row << "," << c.col;
      return;
    }
    EXPECT_TRUE(is_block_character(c.ch)) << int{c.ch} << " at " << c.row << "," << c.col;
    if (c.ch != ' ') {
      ++drawn;
      // The low four bits are the foreground and the high ones the background; both count towards
      // the colours.
      colours.insert(c.attr & 0x0F);
      colours.insert(c.attr >> 4);
    }
  });
  EXPECT_GE(colours.size(), 8u);
  EXPECT_GE(drawn, 500);
}

TEST(ExitPicture, IsAFramedLogoAndABanner) {
  EXPECT_EQ(ExitPicture.first_cell, 14);
  EXPECT_EQ(ExitPicture.cells.size(), 1817u * 2);
  std::string banner;
  for_each_cell(ExitPicture, [&](const PictureCell& c) {
    EXPECT_EQ(c.attr & 0x80, 0) << "no blinking cell at " << c.row << "," << c.col;
    // Columns 24 to 56 are the 33 cells whose number is checked after the walk.
    if (c.row == 22 && c.col >= 24 && c.col <= 56) {
      EXPECT_EQ(c.attr, 0x06) << "banner cell " << c.col;
      banner.push_back(static_cast<char>(c.ch));
    } else if (inside(c, 0, 7, 21, 72)) {
      EXPECT_TRUE(is_block_character(c.ch)) << int{c.ch} << " at " << c.row << "," << c.col;
      const bool frame = c.row == 0 || c.row == 21 || c.col == 7 || c.col == 72;
      if (frame) {
        EXPECT_NE(c.ch, ' ') << "frame cell " << c.row << "," << c.col;
      }
    } else {
      EXPECT_EQ(c.ch, ' ') << c.row << "," << c.col;
      EXPECT_EQ(c.attr, 0x00) << c.row << "," << c.col;
    }
  });
  // A wrong length has to stop the test here, because front() and back() are undefined on an empty
  // string.
  ASSERT_EQ(banner.size(), 33u);
  EXPECT_NE(banner.find("kibview"), std::string::npos) << banner;
  EXPECT_NE(banner.find("1.0"), std::string::npos) << banner;
  EXPECT_NE(banner.find("2026"), std::string::npos) << banner;
  EXPECT_NE(banner.front(), ' ');
  EXPECT_NE(banner.back(), ' ');
}

TEST(Pictures, CopyTheirRunAndNothingElse) {
  for (const bool title : {true, false}) {
    TextPage page{};
    std::fill(page.begin(), page.end(), 0xAB);
    const FixedPicture& picture = title ? TitlePicture : ExitPicture;
    title ? open_scn(page) : close_sc(page);
    for (int offset = 0; offset < kPageBytes; ++offset) {
      // Negative ahead of the run, so the sign is tested before it serves as an index. For
      // ExitPicture, offset 13 gives -1 and must still hold 0xAB, while offset 14 gives the
      // picture's first byte.
      const int from = offset - picture.first_cell;
      if (from >= 0 && from < static_cast<int>(picture.cells.size())) {
        ASSERT_EQ(page[offset], picture.cells[from]) << offset;
      } else {
        ASSERT_EQ(page[offset], 0xAB) << offset;
      }
    }
  }
}

}  // namespace
}  // namespace kib
