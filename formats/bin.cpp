// SPDX-License-Identifier: MIT
#include "formats/decoders.h"
#include "formats/picture_builder.h"

namespace kib {

ArtPicture decode_bin(ArtBytes bytes, std::size_t columns, bool ice) {
  PictureBuilder builder(columns);
  builder.picture().ice = ice;
  // Returns before the division below, which zero columns would make undefined.
  if (columns == 0) return builder.take();
  // A partial last row is left out: a BIN holds whole rows.
  const std::size_t whole_rows = bytes.size() / 2 / columns;
  ByteCursor cursor(bytes);
  // With 1,000 bytes at 160 columns there are 500 pairs, so 3 whole rows: 480 pairs are read and
  // the last 20 left out.
  builder.append_pairs(cursor, whole_rows * columns);
  return builder.take();
}

std::size_t bin_columns(const std::optional<SauceValues>& sauce) {
  constexpr std::size_t kDefaultColumns = 160;
  constexpr std::uint8_t kBinaryText = 5;
  if (!sauce || sauce->data_type != kBinaryText || sauce->file_type == 0) return kDefaultColumns;
  // The file type holds half the width, so 40 means 80 columns and the widest is 510.
  return 2 * std::size_t{sauce->file_type};
}

std::size_t bin_bytes_used(const std::optional<SauceValues>& sauce) {
  return kArtMaxRows * bin_columns(sauce) * 2;
}

}  // namespace kib
