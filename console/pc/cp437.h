// SPDX-License-Identifier: MIT
// Code page 437 as Unicode: every one of the 256 codes is a glyph, so no byte of the page ever
// reaches the terminal as a control character.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kib {

// The character shown for `code`: its Unicode code point, with 00h and FFh shown as a space.
char32_t cp437_code_point(std::uint8_t code);

// The same character as UTF-8 bytes, one to three of them.
std::string_view cp437_utf8(std::uint8_t code);

// Text such as a title or a name, in UTF-8, by the standard mapping of code page 437: 00h-7Fh
// are ASCII with its control characters (00h is NUL), 80h-FEh the glyphs above, FFh a no-break
// space (U+00A0).
std::string cp437_text(std::span<const std::uint8_t> bytes);

// The code whose glyph is `c`, for characters typed at the keyboard: printable ASCII as
// itself, the glyphs of 80h-FEh by their code; none for control characters and for anything
// code page 437 cannot show.
std::optional<std::uint8_t> cp437_from_code_point(char32_t c);

}  // namespace kib
