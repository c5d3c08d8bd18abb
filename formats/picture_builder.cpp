// SPDX-License-Identifier: MIT
#include "formats/picture_builder.h"

#include <algorithm>

namespace kib {

PictureBuilder::PictureBuilder(std::size_t file_width) : file_width_(file_width) {
  picture_.width = std::min(file_width, kArtMaxColumns);
  picture_.width_cut = file_width > kArtMaxColumns;
}

void PictureBuilder::put(std::size_t row, std::size_t column, const ArtCell& cell) {
  // Tested before any resize, so a place far outside the picture is dropped without allocating
  // rows up to it.
  if (row >= kArtMaxRows || column >= picture_.width) return;
  auto& rows = picture_.rows;
  if (rows.size() <= row) rows.resize(row + 1);
  auto& cells = rows[row];
  if (cells.size() <= column) cells.resize(column + 1);
  cells[column] = cell;
}

void PictureBuilder::append(const ArtCell& cell) {
  // With a width of 0 the column would never equal it after the increment, so the row would never
  // end.
  if (file_width_ == 0) return;
  put(row_, column_, cell);
  // Wraps at the file's width, not the picture's: at 1,200 columns, put() drops columns 1000 to
  // 1199, but they still count, so the next row starts in the right place.
  if (++column_ == file_width_) {
    column_ = 0;
    ++row_;
  }
}

void PictureBuilder::append_pairs(ByteCursor& bytes, std::size_t count) {
  for (std::size_t i = 0; i < count && bytes.has(2); ++i) {
    ArtCell cell;
    cell.glyph = bytes.byte();
    cell.attribute = bytes.byte();
    append(cell);
  }
}

}  // namespace kib
