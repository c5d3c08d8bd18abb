// SPDX-License-Identifier: MIT
#include "export/picture.h"

#include <algorithm>

namespace kib {

// Joins the departed rows and the page into one run of cells, drops blank rows from its end with
// the dark-row test, and then cuts rows from the top if too many remain.
bool is_dark_row(std::span<const std::uint8_t> row, bool ice) {
  const std::uint8_t background_bits = ice ? 0xF0 : 0x70;
  for (std::size_t cell = 0; cell < row.size(); cell += 2) {
    const std::uint8_t code = row[cell];
    if (code != 0 && code != ' ' && code != 0xFF) return false;
    if ((row[cell + 1] & background_bits) != 0) return false;
  }
  return true;
}

Picture whole_picture(std::span<const std::uint8_t> departed, std::uint64_t dropped,
                      const TextPage& page, bool ice) {
  Picture picture;
  picture.ice = ice;
  picture.cells.reserve(departed.size() + page.size());
  picture.cells.assign(departed.begin(), departed.end());
  picture.cells.insert(picture.cells.end(), page.begin(), page.end());
  std::size_t rows = picture.rows();
  while (rows > 1 && is_dark_row(picture.row(rows - 1), ice)) --rows;
  // At least one row stays even when all are dark. Trimming before the limit matters: 65,540 rows
  // ending in 5 dark ones lose nothing at the top.
  picture.cells.resize(rows * kRowBytes);
  if (rows > kPictureMaxRows) {
    const std::size_t cut = rows - kPictureMaxRows;
    picture.cells.erase(picture.cells.begin(),
                        picture.cells.begin() + static_cast<std::ptrdiff_t>(cut * kRowBytes));
    picture.rows_cut = cut;
  }
  // Adds to any cut made just above.
  picture.rows_cut += dropped;
  return picture;
}

}  // namespace kib
