// SPDX-License-Identifier: MIT
// Lays cells out on a picture at the file's own width: whatever the width and the place, only
// the first kArtMaxColumns columns and kArtMaxRows rows are kept.
#pragma once

#include <cstddef>
#include <utility>

#include "formats/art_picture.h"
#include "formats/byte_cursor.h"

namespace kib {

class PictureBuilder {
 public:
  // `file_width` is the width the file lays its cells out at; the picture's width is at most
  // kArtMaxColumns.
  explicit PictureBuilder(std::size_t file_width);

  // Sets the cell at a place of the file's layout.
  void put(std::size_t row, std::size_t column, const ArtCell& cell);
  // Sets the cell at the next place in reading order (left to right, then the next row).
  void append(const ArtCell& cell);
  // Appends `count` character/attribute pairs read from `bytes` (as many as it holds).
  void append_pairs(ByteCursor& bytes, std::size_t count);
  // The row the next appended cell goes to.
  std::size_t next_row() const { return row_; }

  ArtPicture& picture() { return picture_; }
  ArtPicture take() { return std::move(picture_); }

 private:
  std::size_t file_width_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  ArtPicture picture_;
};

}  // namespace kib
