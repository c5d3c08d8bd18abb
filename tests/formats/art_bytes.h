// SPDX-License-Identifier: MIT
// Art files made up in tests, byte by byte, and the decoded pictures read back as text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "formats/art_picture.h"

namespace kib::test {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline Bytes le16(unsigned value) {
  return {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)};
}

inline Bytes be32(std::uint32_t value) {
  return {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
}

// 04h "1.4": the first bytes of an IDF.
inline Bytes idf_signature() {
  return {0x04, '1', '.', '4'};
}

// An XBin header: the signature, the size in cells, the font's height and the flags.
inline Bytes xbin_header(unsigned width, unsigned height, std::uint8_t font_height,
                         std::uint8_t flags) {
  return cat({bytes("XBIN\x1A"), le16(width), le16(height), {font_height, flags}});
}

// 18h "TUNDRA24": the first bytes of a TundraDraw file.
inline Bytes tundra_signature() {
  return bytes("\x18TUNDRA24");
}

// `count` bytes counting up from `first`, wrapping at 256: a font or palette that shows
// whether each byte landed where it belongs.
inline Bytes counting(std::size_t count, std::uint8_t first = 0) {
  Bytes out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(first + i);
  return out;
}

// The glyphs of a picture's row, blanks included, `width` of them.
inline std::string glyphs(const ArtPicture& picture, std::size_t row) {
  std::string text;
  for (std::size_t col = 0; col < picture.width; ++col) {
    text += static_cast<char>(picture.cell(row, col).glyph);
  }
  return text;
}

// The attributes of a picture's row.
inline std::vector<int> attributes(const ArtPicture& picture, std::size_t row) {
  std::vector<int> out;
  for (std::size_t col = 0; col < picture.width; ++col) {
    out.push_back(picture.cell(row, col).attribute);
  }
  return out;
}

}  // namespace kib::test
