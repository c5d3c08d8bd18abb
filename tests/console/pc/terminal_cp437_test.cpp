// SPDX-License-Identifier: MIT
// The code page 437 glyphs the terminal is sent, and the characters typed back.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/pc/cp437.h"

namespace kib::terminal {
namespace {

// Checks code page 437 in both directions: bytes to UTF-8 for display or for text, and code points
// back to bytes for typed keys. The display mapping gives control codes a picture, while the text
// mapping leaves them as controls. The sweep over the whole page decodes the UTF-8 with its own
// small decoder, so the strings and the code point table are checked against each other.
struct GlyphCase {
  std::uint8_t code;
  const char* utf8;
};

TEST(TerminalCp437, GlyphsOfEachBlock) {
  const GlyphCase cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"}, {0x07, "•"}, {0x08, "◘"}, {0x0A, "◙"},
      {0x0D, "♪"}, {0x0F, "☼"}, {0x10, "►"}, {0x13, "‼"}, {0x1A, "→"}, {0x1B, "←"}, {0x1F, "▼"},
      {0x20, " "}, {0x41, "A"}, {0x7E, "~"}, {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0xA9, "⌐"},
      {0xB0, "░"}, {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"}, {0xCD, "═"}, {0xDB, "█"}, {0xDF, "▀"},
      {0xE0, "α"}, {0xE1, "ß"}, {0xF9, "∙"}, {0xFA, "·"}, {0xFB, "√"}, {0xFE, "■"}, {0xFF, " "},
  };
  for (const GlyphCase& c : cases) {
    // The code is widened to int because a std::uint8_t would be printed as a character.
    EXPECT_EQ(cp437_utf8(c.code), c.utf8) << "code " << int{c.code};
  }
}

TEST(TerminalCp437, TextTakesTheStandardMappingWithControlsAsThemselves) {
  const std::uint8_t bytes[] = {0x00, 0x01, 0x1B, 'A', 0x7F, 0x80, 0xB0, 0xE1, 0xFF};
  using namespace std::string_literals;
  // The s suffix keeps the leading NUL inside the expected string. The literal is split before the
  // A because A is a hex digit and would be read as part of \x1b.
  EXPECT_EQ(cp437_text(bytes),
            "\0\x01\x1b"
            "A\x7f"
            "Ç░ß\u00a0"s);
}

// Decodes one UTF-8 character, or returns 0 when `bytes` is not exactly one.
char32_t single_code_point(std::string_view bytes) {
  const auto b0 = static_cast<std::uint8_t>(bytes[0]);
  const std::size_t length = b0 < 0x80 ? 1 : b0 >= 0xE0 ? 3 : 2;
  if (bytes.size() != length) return 0;
  if (length == 1) return b0;
  char32_t c = b0 & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<std::uint8_t>(bytes[i]);
    if ((b & 0xC0) != 0x80) return 0;
    c = c << 6 | (b & 0x3F);
  }
  return c;
}

TEST(TerminalCp437, EveryCodeIsOnePrintableCharacterAndAllDiffer) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    const char32_t c = single_code_point(cp437_utf8(byte));
    EXPECT_EQ(c, cp437_code_point(byte)) << "code " << code;
    EXPECT_GE(c, 0x20u) << "code " << code << " would reach the terminal as a control";
    EXPECT_NE(c, 0x7Fu) << "code " << code;
    EXPECT_FALSE(c >= 0x80 && c < 0xA0) << "code " << code << " is a C1 control";
    // Codes 00h and FFh both show a blank like the space at 20h, so they are left out and the
    // other 254 must all differ.
    if (code != 0x00 && code != 0xFF) seen.insert(c);
  }
  EXPECT_EQ(seen.size(), 254u) << "the glyphs besides the two blanks are all different";
}

TEST(TerminalCp437, TypedCharactersFindTheirCodes) {
  // FFh is outside the loop because its blank is a space, which maps back to 20h. The glyph of 7Fh
  // has no way back at all, as 2302h below shows.
  for (int code = 0x20; code < 0xFF; ++code) {
    if (code == 0x7F) continue;
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(cp437_from_code_point(cp437_code_point(byte)), byte) << "code " << code;
  }
  const char32_t not_typed[] = {0x00, 0x03, 0x1B, 0x7F, 0x263A, 0x2302, 0x20AC, 0x00A0};
  for (const char32_t c : not_typed) {
    EXPECT_FALSE(cp437_from_code_point(c).has_value()) << "U+" << std::hex << unsigned{c};
  }
}

}  // namespace
}  // namespace kib::terminal
