// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string_view>

#include "formats/decoders.h"
#include "formats/picture_builder.h"

namespace kib {
namespace {

constexpr std::string_view kTundraHeader = "\x18TUNDRA24";
constexpr std::size_t kDefaultColumns = 80;
// A cell drawn with colours of its own keeps the PC's default attribute, light grey on black,
// for whatever reads only the attribute.
constexpr std::uint8_t kTundraAttribute = 0x07;

namespace command {
constexpr std::uint8_t kPosition = 1;    // row, column: 32 bits each, big-endian
constexpr std::uint8_t kForeground = 2;  // glyph, 0RGB
constexpr std::uint8_t kBackground = 4;  // glyph, 0RGB
constexpr std::uint8_t kBoth = 6;        // glyph, 0RGB foreground, 0RGB background
}  // namespace command

bool has_header(ArtBytes bytes) {
  return bytes.size() >= kTundraHeader.size() &&
         std::equal(kTundraHeader.begin(), kTundraHeader.end(), bytes.begin(),
                    [](char h, std::uint8_t b) { return static_cast<std::uint8_t>(h) == b; });
}

// A big-endian 0RGB word: its first byte is passed over.
ArtRgb read_rgb(ByteCursor& cursor) {
  cursor.skip(1);
  const std::uint8_t red = cursor.byte();
  const std::uint8_t green = cursor.byte();
  return {red, green, cursor.byte()};
}

class TundraReader {
 public:
  TundraReader(ArtBytes bytes, std::size_t columns)
      : cursor_(bytes), builder_(columns), columns_(columns) {}

  ArtPicture read() {
    while (cursor_.has(1)) {
      if (!read_one()) break;
    }
    return builder_.take();
  }

 private:
  // One command or glyph; false when the file ends inside a command.
  bool read_one() {
    const std::uint8_t byte = cursor_.byte();
    switch (byte) {
      case command::kPosition:
        if (!cursor_.has(8)) return false;
        row_ = cursor_.big32();
        column_ = cursor_.big32();
        return true;
      case command::kForeground:
      case command::kBackground:
        if (!cursor_.has(5)) return false;
        draw_coloured(byte);
        return true;
      case command::kBoth:
        if (!cursor_.has(9)) return false;
        draw_coloured(byte);
        return true;
      default:
        draw(byte);
        return true;
    }
  }

  void draw_coloured(std::uint8_t what) {
    const std::uint8_t glyph = cursor_.byte();
    if (what != command::kBackground) colours_.fore = read_rgb(cursor_);
    if (what != command::kForeground) colours_.back = read_rgb(cursor_);
    draw(glyph);
  }

  // A glyph at the drawing place, which wraps to the next row after the last column. A place
  // set past the last column stays there: its glyphs fall outside the picture until the next
  // position.
  void draw(std::uint8_t glyph) {
    if (column_ == columns_) {
      column_ = 0;
      ++row_;
    }
    builder_.put(row_, column_, {glyph, kTundraAttribute, colours_});
    ++column_;
  }

  ByteCursor cursor_;
  PictureBuilder builder_;
  std::size_t columns_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  ArtRgbPair colours_;  // black on black at the start
};

}  // namespace

ArtPicture decode_tundra(ArtBytes bytes, std::size_t columns) {
  if (has_header(bytes)) bytes = bytes.subspan(kTundraHeader.size());
  return TundraReader(bytes, columns).read();
}

std::size_t tundra_columns(const std::optional<SauceValues>& sauce) {
  if (!sauce || sauce->tinfo1 == 0) return kDefaultColumns;
  return sauce->tinfo1;
}

}  // namespace kib
