// SPDX-License-Identifier: MIT
// Console fonts in the PSF1 and PSF2 formats (gzipped or not), as 256 glyphs of 8 x 16 pixels,
// one for each code of code page 437.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kib {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// Row y of glyph N is glyphs[N][y]; bit 7 is the leftmost pixel.
struct Font {
  std::array<std::array<std::uint8_t, kGlyphHeight>, 256> glyphs{};
};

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
