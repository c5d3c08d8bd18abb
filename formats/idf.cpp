// SPDX-License-Identifier: MIT
#include "formats/decoders.h"
#include "formats/palette_bytes.h"
#include "formats/picture_builder.h"

namespace kib {
namespace {

constexpr std::size_t kIdfHeaderBytes = 12;  // 04h "1.4", then x1, y1, x2, y2
constexpr std::size_t kIdfFontBytes = 4096;
constexpr std::size_t kIdfPaletteBytes = 16 * kVgaTripleBytes;
constexpr std::size_t kIdfTrailerBytes = kIdfFontBytes + kIdfPaletteBytes;
constexpr int kIdfGlyphHeight = 16;
constexpr std::uint16_t kIdfRunMark = 0x0001;

// The cells: character/attribute pairs, or the word 1 followed by a count word, of which the
// low byte counts (the word's high byte is passed over, as the converters do), a character
// and an attribute.
void append_cells(ByteCursor& cursor, PictureBuilder& builder) {
  while (cursor.has(2)) {
    const std::uint8_t glyph = cursor.byte();
    const std::uint8_t attribute = cursor.byte();
    if ((glyph | attribute << 8) != kIdfRunMark) {
      builder.append({glyph, attribute, std::nullopt});
      continue;
    }
    if (!cursor.has(4)) return;
    const std::size_t count = cursor.little16() & 0xFF;
    const ArtCell cell{cursor.byte(), cursor.byte(), std::nullopt};
    for (std::size_t i = 0; i < count; ++i) builder.append(cell);
  }
}

}  // namespace

ArtPicture decode_idf(ArtBytes bytes) {
  ByteCursor header(bytes);
  if (!header.has(kIdfHeaderBytes)) return ArtPicture{};
  header.skip(8);  // signature, x1 and y1
  const std::size_t x2 = header.little16();
  PictureBuilder builder(x2 + 1);
  ArtPicture& picture = builder.picture();
  picture.ice = true;  // iCEDraw's sixteen backgrounds
  // Without the whole trailer there is no telling where the cells end.
  if (bytes.size() < kIdfHeaderBytes + kIdfTrailerBytes) return builder.take();
  const std::size_t trailer = bytes.size() - kIdfTrailerBytes;
  const auto font = bytes.subspan(trailer, kIdfFontBytes);
  picture.font = ArtFont{kIdfGlyphHeight, 256, {font.begin(), font.end()}};
  picture.palette =
      palette_of_triples(bytes.subspan(trailer + kIdfFontBytes), kFirstSixteenEntries);
  ByteCursor cells(bytes.subspan(kIdfHeaderBytes, trailer - kIdfHeaderBytes));
  append_cells(cells, builder);
  return builder.take();
}

}  // namespace kib
