// SPDX-License-Identifier: MIT
#include "pixels/picture.h"

#include <algorithm>

namespace kib {
namespace {

// Joins the rows that left the page and the page itself into one picture, keeping cells and colour
// pairs in step through every trim and cut, and finds the span of rows that blink. The colour
// vector is either empty or holds a pair for each cell, which row_colours relies on.
constexpr OwnColour kOwnBlack = own_colour(0, 0, 0);

// The picture's plane: the departed rows' colours (or none for each), then the page's.
std::vector<ColourPair> picture_colours(std::size_t departed_rows,
                                        std::span<const ColourPair> departed_colours,
                                        const ColourPlane& plane) {
  std::vector<ColourPair> colours(departed_colours.begin(), departed_colours.end());
  // Fills up with default pairs when the departed rows brought none, so that the page's pairs
  // start at the right row: 10 departed rows of 80 columns take 800 pairs.
  colours.resize(departed_rows * static_cast<std::size_t>(plane.shape().columns));
  for (int r = 0; r < kScreenRows; ++r) {
    const auto pairs = plane.row(r);
    colours.insert(colours.end(), pairs.begin(), pairs.end());
  }
  return colours;
}

}  // namespace

bool is_dark_row(std::span<const std::uint8_t> row, std::span<const ColourPair> pairs, bool ice) {
  // Without iCE bit 7 means blinking, not background: a blank cell with attribute 0x87 is dark
  // then (0x87 & 0x70 is 0), but not with iCE (0x87 & 0xF0 is 0x80).
  const std::uint8_t background_bits = ice ? 0xF0 : 0x70;
  for (std::size_t cell = 0; cell < row.size(); cell += 2) {
    const std::uint8_t code = row[cell];
    if (code != 0 && code != ' ' && code != 0xFF) return false;
    const OwnColour own = pairs.empty() ? kNoOwnColour : pairs[cell / 2].bg;
    // An own background replaces the attribute's, so with own black the attribute's background
    // bits do not count.
    if (own != kNoOwnColour) {
      if (own != kOwnBlack) return false;
    } else if ((row[cell + 1] & background_bits) != 0) {
      return false;
    }
  }
  return true;
}

Picture whole_picture(std::span<const std::uint8_t> departed,
                      std::span<const ColourPair> departed_colours, std::uint64_t dropped,
                      ConstPageView page, const ColourPlane& plane, bool ice) {
  Picture picture;
  picture.ice = ice;
  picture.columns = page.columns();
  picture.cells.reserve(departed.size() + page.size());
  picture.cells.assign(departed.begin(), departed.end());
  picture.cells.insert(picture.cells.end(), page.begin(), page.end());
  // Colours in either part call for pairs over the whole picture.
  if (!departed_colours.empty() || !plane.clear()) {
    picture.colours =
        picture_colours(departed.size() / picture.row_bytes(), departed_colours, plane);
  }
  std::size_t rows = picture.rows();
  while (rows > 1 && is_dark_row(picture.row(rows - 1), picture.row_colours(rows - 1), ice)) {
    --rows;
  }
  const auto columns = static_cast<std::size_t>(picture.columns);
  picture.cells.resize(rows * picture.row_bytes());
  if (!picture.colours.empty()) picture.colours.resize(rows * columns);
  // The cut comes after the trim, so dark rows at the end do not push out rows at the top. If
  // 65,605 rows remain, the oldest 70 go, from cells and colours alike.
  if (rows > kPictureMaxRows) {
    const std::size_t cut = rows - kPictureMaxRows;
    picture.cells.erase(
        picture.cells.begin(),
        picture.cells.begin() + static_cast<std::ptrdiff_t>(cut * picture.row_bytes()));
    if (!picture.colours.empty()) {
      picture.colours.erase(picture.colours.begin(),
                            picture.colours.begin() + static_cast<std::ptrdiff_t>(cut * columns));
    }
    picture.rows_cut = cut;
  }
  picture.rows_cut += dropped;
  return picture;
}

Picture page_picture(ConstPageView page, const ColourPlane& plane, bool ice) {
  Picture picture;
  picture.ice = ice;
  picture.columns = page.columns();
  picture.cells.assign(page.begin(), page.end());
  if (!plane.clear()) picture.colours = picture_colours(0, {}, plane);
  return picture;
}

namespace {

bool has_blinking_cell(std::span<const std::uint8_t> row) {
  for (std::size_t cell = 1; cell < row.size(); cell += 2) {
    if ((row[cell] & 0x80) != 0) return true;
  }
  return false;
}

}  // namespace

std::optional<TextRows> blinking_rows(const Picture& picture) {
  if (picture.ice) return std::nullopt;
  std::optional<TextRows> rows;
  for (std::size_t r = 0; r < picture.rows(); ++r) {
    if (!has_blinking_cell(picture.row(r))) continue;
    // The first blinking row fixes the start and each later one moves the end, so blinking in rows
    // 3 and 7 alone gives [3, 8), with the still rows between included.
    if (!rows) rows = TextRows{r, r + 1};
    rows->end = r + 1;
  }
  return rows;
}

}  // namespace kib
