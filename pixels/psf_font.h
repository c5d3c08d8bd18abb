// SPDX-License-Identifier: MIT
// The fonts glyphs are drawn in: a file's own, or a console font in the PSF1 or PSF2 format
// (gzipped or not), glyphs 8 pixels wide and 1 to 32 high.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/screen.h"

namespace kib {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;  // the VGA's
inline constexpr int kMostGlyphHeight = 32;

// `glyph_count` glyphs of `height` bytes, one byte a pixel row with bit 7 the leftmost pixel,
// top row first. With 512 glyphs, attribute bit 3 selects the second 256.
struct Font {
  int height = kGlyphHeight;
  int glyph_count = 256;
  std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(256 * kGlyphHeight);

  // The rows of glyph `n`, `height` of them.
  const std::uint8_t* glyph(std::size_t n) const { return bytes.data() + n * height; }
  std::uint8_t* glyph(std::size_t n) { return bytes.data() + n * height; }
  // Which glyph a cell of `code` in `attribute` shows.
  std::size_t glyph_of(std::uint8_t code, std::uint8_t attribute) const {
    return code + (glyph_count == 512 && (attribute & 0x08) != 0 ? 256u : 0u);
  }
};

// A file's own font as the screen was given it; nothing when its height is not 1 to 32 or it
// has neither 256 nor 512 glyphs. Glyphs the bytes stop short of are blank.
std::optional<Font> font_of(const ScreenFont& own);

// Where the VGA font of console-data (or of kbd) lies; the first that exists is used.
inline constexpr std::array<const char*, 2> kDefaultFontPaths = {
    "/usr/share/consolefonts/default8x16.psf.gz",
    "/usr/share/kbd/consolefonts/default8x16.psfu.gz",
};

enum class GlyphOrder {
  kByCode,          // glyph N for code N
  kByUnicodeTable,  // the glyph the font's Unicode table gives the code's character, else N
};

struct FontLoad {
  std::optional<Font> font;
  std::string error;  // why there is none, for a message
};

// Reads the font file at `path`.
FontLoad load_psf_font(const std::string& path, GlyphOrder order);
// The same over the file's bytes, already unpacked.
FontLoad parse_psf_font(std::span<const std::uint8_t> bytes, GlyphOrder order);

}  // namespace kib
