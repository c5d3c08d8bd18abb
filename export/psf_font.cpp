// SPDX-License-Identifier: MIT
#include "export/psf_font.h"

#include <zlib.h>

#include <cstring>
#include <map>
#include <vector>

#include "console/pc/cp437.h"

namespace kib {
namespace {

// Turns a PC console font into glyph bitmaps indexed by code page 437 code. A file is read whole,
// unpacked if gzipped, and its leading magic bytes pick one of two parsers. Each parser checks the
// header against the real size before slicing out bitmaps and the optional Unicode table. Both
// then hand these to one shared step that fills the 256 codes. Failures come back as a reason in
// words beside an empty font.
constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Has512 = 0x01;
// Either bit is enough, since the mode byte is tested for a nonzero overlap.
constexpr std::uint8_t kPsf1HasTable = 0x02 | 0x04;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1SequenceStart = 0xFFFE;

constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2SequenceStart = 0xFE;

// The glyphs that a font's Unicode table names for single characters (sequences of
// combining characters are not looked at).
using CharacterGlyphs = std::map<char32_t, std::size_t>;

// gzread reads a plain file as it is, so both forms need no other test.
std::optional<std::vector<std::uint8_t>> read_unpacked(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::uint8_t buffer[16384];
  int got = 0;
  // A result of 0 is the end of the data and a negative one an error, so the sign must be kept
  // until after the file is closed.
  while ((got = gzread(file, buffer, sizeof buffer)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  const bool failed = got < 0;
  gzclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

std::uint32_t little_endian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  // The top byte is widened to unsigned first, because shifting a byte of 0x80 or more by 24 would
  // reach the sign bit of an int.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// Walks 16-bit units, low byte first, counting separators to know which glyph is being described.
// Glyph numbers stay below `glyph_count`, and an odd last byte is ignored.
CharacterGlyphs psf1_table(std::span<const std::uint8_t> table, std::size_t glyph_count) {
  CharacterGlyphs glyphs;
  std::size_t glyph = 0;
  bool in_sequence = false;
  for (std::size_t at = 0; at + 1 < table.size() && glyph < glyph_count; at += 2) {
    const std::uint16_t unit = table[at] | table[at + 1] << 8;
    if (unit == kPsf1Separator) {
      ++glyph;
      in_sequence = false;
    } else if (unit == kPsf1SequenceStart) {
      in_sequence = true;
    } else if (!in_sequence) {
      // When several glyphs name the same character, emplace keeps the first.
      glyphs.emplace(unit, glyph);
    }
  }
  return glyphs;
}

// Decodes one UTF-8 character at `at`, moving past it; U+FFFD for a malformed one.
char32_t next_utf8(std::span<const std::uint8_t> text, std::size_t& at) {
  // The caller must ensure that `at` is inside the text. For example E2 96 88 starts with 2,
  // becomes 0x96, then 0x2588.
  const std::uint8_t lead = text[at++];
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
  if (lead >= 0x80 && more == 0) return 0xFFFD;
  for (; more > 0; --more) {
    // The offending byte is not consumed. A separator that cuts a character short is thus still
    // seen by `psf2_table`, and the glyph count stays in step.
    if (at >= text.size() || (text[at] & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | (text[at++] & 0x3F);
  }
  return c;
}

CharacterGlyphs psf2_table(std::span<const std::uint8_t> table, std::size_t glyph_count) {
  CharacterGlyphs glyphs;
  std::size_t glyph = 0;
  bool in_sequence = false;
  for (std::size_t at = 0; at < table.size() && glyph < glyph_count;) {
    // The bytes FF and FE do not occur in valid UTF-8, so they can be tested before decoding.
    if (table[at] == kPsf2Separator) {
      ++glyph;
      in_sequence = false;
      ++at;
    } else if (table[at] == kPsf2SequenceStart) {
      in_sequence = true;
      ++at;
    } else {
      const char32_t c = next_utf8(table, at);
      if (!in_sequence) glyphs.emplace(c, glyph);
    }
  }
  return glyphs;
}

// Picks each code's glyph from `bitmaps` (16 bytes a glyph).
Font arrange(std::span<const std::uint8_t> bitmaps, std::size_t glyph_count,
             const CharacterGlyphs& table, GlyphOrder order) {
  Font font;
  for (int code = 0; code < 256; ++code) {
    std::size_t glyph = static_cast<std::size_t>(code);
    // A character the table lacks falls back to the glyph at the code's own number, so an empty
    // table gives the same result as plain code order.
    if (order == GlyphOrder::kByUnicodeTable) {
      const auto named = table.find(cp437_code_point(static_cast<std::uint8_t>(code)));
      if (named != table.end()) glyph = named->second;
    }
    if (glyph >= glyph_count) continue;  // a font of fewer glyphs leaves the code blank
    std::memcpy(font.glyphs[code].data(), bitmaps.data() + glyph * kGlyphHeight, kGlyphHeight);
  }
  return font;
}

FontLoad refused(std::string why) {
  return {std::nullopt, std::move(why)};
}

FontLoad parse_psf1(std::span<const std::uint8_t> bytes, GlyphOrder order) {
  if (bytes.size() < 4) return refused("not a PSF font");
  const std::uint8_t mode = bytes[2];
  const std::size_t height = bytes[3];
  if (height != kGlyphHeight) return refused("glyphs are not 8 x 16 pixels");
  const std::size_t count = (mode & kPsf1Has512) != 0 ? 512 : 256;
  // With 256 glyphs of 16 bytes the file needs at least 4 + 4096 = 4100 bytes, and with 512 it
  // needs 8196. Past this check both subspans are in range.
  if (bytes.size() < 4 + count * height) return refused("the font file is cut short");
  const auto bitmaps = bytes.subspan(4, count * height);
  CharacterGlyphs table;
  if ((mode & kPsf1HasTable) != 0) table = psf1_table(bytes.subspan(4 + count * height), count);
  return {arrange(bitmaps, count, table, order), {}};
}

FontLoad parse_psf2(std::span<const std::uint8_t> bytes, GlyphOrder order) {
  if (bytes.size() < 32) return refused("not a PSF font");
  const std::uint32_t header_size = little_endian32(bytes, 8);
  const std::uint32_t flags = little_endian32(bytes, 12);
  // Held in 64 bits so that `count * glyph_size` and the sum with the header size cannot wrap and
  // slip under the file size check below.
  const std::uint64_t count = little_endian32(bytes, 16);
  const std::uint32_t glyph_size = little_endian32(bytes, 20);
  const std::uint32_t height = little_endian32(bytes, 24);
  const std::uint32_t width = little_endian32(bytes, 28);
  if (width != kGlyphWidth || height != kGlyphHeight || glyph_size != kGlyphHeight) {
    return refused("glyphs are not 8 x 16 pixels");
  }
  if (header_size < 32 || count == 0 || header_size + count * glyph_size > bytes.size()) {
    return refused("the font file is cut short");
  }
  // Bitmaps start where the header says it ends, so a header longer than 32 bytes is skipped over.
  const auto bitmaps = bytes.subspan(header_size, count * glyph_size);
  CharacterGlyphs table;
  if ((flags & kPsf2HasTable) != 0) {
    table = psf2_table(bytes.subspan(header_size + count * glyph_size), count);
  }
  return {arrange(bitmaps, count, table, order), {}};
}

}  // namespace

// Expects bytes that are already unpacked, as only `load_psf_font` goes through zlib. The sizes
// are tested first so that memcmp stays within short input.
FontLoad parse_psf_font(std::span<const std::uint8_t> bytes, GlyphOrder order) {
  if (bytes.size() >= 2 && std::memcmp(bytes.data(), kPsf1Magic, 2) == 0) {
    return parse_psf1(bytes, order);
  }
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPsf2Magic, 4) == 0) {
    return parse_psf2(bytes, order);
  }
  return refused("not a PSF1 or PSF2 font");
}

FontLoad load_psf_font(const std::string& path, GlyphOrder order) {
  const auto bytes = read_unpacked(path);
  if (!bytes) return refused("cannot be read");
  return parse_psf_font(*bytes, order);
}

}  // namespace kib
