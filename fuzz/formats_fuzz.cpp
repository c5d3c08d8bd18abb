// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes through every decoder of the binary art formats, the format
// recognition and both code readers. The first two bytes give a width (12 bits) and iCE (the
// top bit); the rest is the file. A picture must keep within its width and the widest kept,
// a font must have the bytes its shape says, and a code reader must give the same ANSI bytes
// however the file is cut into pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "formats/art_format.h"
#include "formats/code_readers.h"
#include "formats/decoders.h"

namespace {

void check(const kib::ArtPicture& picture) {
  if (picture.width > kib::kArtMaxColumns) std::abort();
  if (picture.width_cut && picture.width != kib::kArtMaxColumns) std::abort();
  if (picture.rows.size() > kib::kArtMaxRows) std::abort();
  for (const auto& row : picture.rows) {
    if (row.size() > picture.width) std::abort();
  }
  if (const auto& font = picture.font) {
    if (font->height < 1 || font->height > 32) std::abort();
    if (font->glyph_count != 256 && font->glyph_count != 512) std::abort();
    if (font->bytes.size() != std::size_t(font->height) * std::size_t(font->glyph_count)) {
      std::abort();
    }
  }
}

// The reader's ANSI bytes for the file given whole, and given in pieces whose sizes come from
// the file's own bytes.
template <typename Reader>
void check_reader(std::span<const std::uint8_t> file) {
  std::vector<std::uint8_t> whole, pieces;
  Reader one, other;
  one.feed(file, whole);
  one.finish(whole);
  std::size_t at = 0;
  for (std::size_t i = 0; at < file.size(); ++i) {
    const std::size_t size = std::min<std::size_t>(file[i % file.size()] % 7 + 1, file.size() - at);
    other.feed(file.subspan(at, size), pieces);
    at += size;
  }
  other.finish(pieces);
  if (whole != pieces) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t columns = data[0] | std::size_t(data[1] & 0x0F) << 8;
  const bool ice = (data[1] & 0x80) != 0;
  const kib::ArtBytes file(data + 2, size - 2);

  check(kib::decode_bin(file, columns, ice));
  check(kib::decode_xbin(file));
  check(kib::decode_adf(file, ice));
  check(kib::decode_idf(file));
  check(kib::decode_tundra(file, columns));

  const kib::SauceValues sauce{data[0], data[1], static_cast<std::uint16_t>(columns), data[1]};
  const kib::ArtFormat format = kib::recognise_format(file, "FILE.IDF", sauce);
  if (const auto picture = kib::decode_art(format, file, sauce)) check(*picture);

  check_reader<kib::PcboardReader>(file);
  check_reader<kib::AvatarReader>(file);
  return 0;
}
