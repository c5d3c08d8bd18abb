// SPDX-License-Identifier: MIT
#include <string_view>

#include "formats/decoders.h"
#include "formats/palette_bytes.h"
#include "formats/picture_builder.h"

namespace kib {
namespace {

constexpr std::string_view kXBinId = "XBIN\x1A";
constexpr std::size_t kXBinHeaderBytes = 11;
constexpr std::size_t kXBinPaletteBytes = 16 * kVgaTripleBytes;
constexpr int kXBinMaxFontHeight = 32;

namespace xbin_flag {
constexpr std::uint8_t kPalette = 0x01;
constexpr std::uint8_t kFont = 0x02;
constexpr std::uint8_t kCompress = 0x04;
constexpr std::uint8_t kNonBlink = 0x08;
constexpr std::uint8_t k512Glyphs = 0x10;
}  // namespace xbin_flag

struct XBinHeader {
  std::size_t width = 0;
  std::size_t height = 0;
  int font_height = 0;
  std::uint8_t flags = 0;
};

std::optional<XBinHeader> read_header(ByteCursor& cursor) {
  if (!cursor.has(kXBinHeaderBytes)) return std::nullopt;
  for (const char c : kXBinId) {
    if (cursor.byte() != static_cast<std::uint8_t>(c)) return std::nullopt;
  }
  XBinHeader header;
  header.width = cursor.little16();
  header.height = cursor.little16();
  header.font_height = cursor.byte();
  header.flags = cursor.byte();
  return header;
}

// The font the header announces, read whole; nullopt when the file is cut inside it. A font
// height outside 1-32 is no font the VGA can show: its bytes are passed over.
bool read_font(ByteCursor& cursor, const XBinHeader& header, ArtPicture& picture) {
  const int glyph_count = (header.flags & xbin_flag::k512Glyphs) ? 512 : 256;
  const std::size_t size = std::size_t(header.font_height) * std::size_t(glyph_count);
  if (!cursor.has(size)) return false;
  const auto bytes = cursor.take(size);
  if (header.font_height >= 1 && header.font_height <= kXBinMaxFontHeight) {
    picture.font = ArtFont{header.font_height, glyph_count, {bytes.begin(), bytes.end()}};
  }
  return true;
}

// One run of the compressed cells: its first byte gives the run type (bits 7-6) and the
// count less one (bits 5-0). The cells are one stream: a run that goes past the end of a row
// (which the format's writers never do) goes on in the next one, and none goes past the
// picture's last row.
void append_run(ByteCursor& cursor, PictureBuilder& builder, std::size_t height) {
  const std::uint8_t head = cursor.byte();
  const int type = head >> 6;
  const int count = (head & 0x3F) + 1;
  constexpr int kRawPairs = 0, kOneGlyph = 1, kOneAttribute = 2, kOneCell = 3;
  ArtCell cell;
  if (type == kOneGlyph || type == kOneCell) {
    if (!cursor.has(1)) return;
    cell.glyph = cursor.byte();
  }
  if (type == kOneAttribute || type == kOneCell) {
    if (!cursor.has(1)) return;
    cell.attribute = cursor.byte();
  }
  for (int i = 0; i < count && builder.next_row() < height; ++i) {
    if (type == kRawPairs) {
      if (!cursor.has(2)) return;
      cell.glyph = cursor.byte();
      cell.attribute = cursor.byte();
    } else if (type == kOneGlyph) {
      if (!cursor.has(1)) return;
      cell.attribute = cursor.byte();
    } else if (type == kOneAttribute) {
      if (!cursor.has(1)) return;
      cell.glyph = cursor.byte();
    }
    builder.append(cell);
  }
}

}  // namespace

ArtPicture decode_xbin(ArtBytes bytes) {
  ByteCursor cursor(bytes);
  const auto header = read_header(cursor);
  if (!header) return ArtPicture{};
  PictureBuilder builder(header->width);
  ArtPicture& picture = builder.picture();
  // Without the non-blink flag, attribute bit 7 blinks, as the XBin format defines it.
  picture.ice = (header->flags & xbin_flag::kNonBlink) != 0;
  if (header->flags & xbin_flag::kPalette) {
    if (!cursor.has(kXBinPaletteBytes)) return builder.take();
    picture.palette = palette_of_triples(cursor.take(kXBinPaletteBytes), kFirstSixteenEntries);
  }
  if ((header->flags & xbin_flag::kFont) && !read_font(cursor, *header, picture)) {
    return builder.take();
  }
  if (header->width == 0) return builder.take();
  if (header->flags & xbin_flag::kCompress) {
    while (cursor.has(1) && builder.next_row() < header->height) {
      append_run(cursor, builder, header->height);
    }
  } else {
    builder.append_pairs(cursor, header->width * header->height);
  }
  return builder.take();
}

}  // namespace kib
