// SPDX-License-Identifier: MIT
#include "formats/decoders.h"
#include "formats/palette_bytes.h"
#include "formats/picture_builder.h"

namespace kib {
namespace {

constexpr std::size_t kAdfColumns = 80;
constexpr std::size_t kAdfPaletteBytes = 64 * kVgaTripleBytes;
constexpr std::size_t kAdfFontBytes = 4096;
constexpr int kAdfGlyphHeight = 16;
// The entries of the 64-colour EGA palette that the sixteen text colours use.
constexpr std::array<std::size_t, 16> kAdfTextEntries = {0,  1,  2,  3,  4,  5,  20, 7,
                                                         56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

ArtPicture decode_adf(ArtBytes bytes, bool ice) {
  PictureBuilder builder(kAdfColumns);
  ArtPicture& picture = builder.picture();
  picture.ice = ice;
  ByteCursor cursor(bytes);
  if (!cursor.has(1)) return builder.take();
  cursor.skip(1);  // the version
  if (!cursor.has(kAdfPaletteBytes)) return builder.take();
  picture.palette = palette_of_triples(cursor.take(kAdfPaletteBytes), kAdfTextEntries);
  if (!cursor.has(kAdfFontBytes)) return builder.take();
  const auto font = cursor.take(kAdfFontBytes);
  picture.font = ArtFont{kAdfGlyphHeight, 256, {font.begin(), font.end()}};
  // Whole rows only, as in a BIN.
  const std::size_t whole_rows = cursor.left() / 2 / kAdfColumns;
  builder.append_pairs(cursor, whole_rows * kAdfColumns);
  return builder.take();
}

std::size_t adf_bytes_used() {
  return 1 + kAdfPaletteBytes + kAdfFontBytes + kArtMaxRows * kAdfColumns * 2;
}

}  // namespace kib
