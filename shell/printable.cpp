// SPDX-License-Identifier: MIT
#include "shell/printable.h"

#include <cstdint>
#include <cstdio>

namespace kib {
namespace {

// Rewrites a name so that control characters and broken UTF-8 show as visible escapes.
// printable_name works from the front, and each round takes one ASCII byte, one whole sequence
// that utf8_sequence accepts, or one byte it rejects.
std::string byte_escape(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "\\x%02x", c);
  return text;
}

// The caller passes only code points below 0xA0, so four digits are enough and the text fits the
// buffer with its terminating zero.
std::string code_point_escape(std::uint32_t code_point) {
  char text[8];
  std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(code_point));
  return text;
}

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence of two or more bytes at the start of `rest`, and its
// code point; 0 when there is none.
std::size_t utf8_sequence(std::string_view rest, std::uint32_t& code_point) {
  const auto lead = static_cast<unsigned char>(rest[0]);
  std::size_t length = 0;
  std::uint32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    lowest = 0x800;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
    code_point = lead & 0x07;
  } else {
    return 0;
  }
  if (rest.size() < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(rest[k]);
    if (!is_continuation(c)) return 0;
    code_point = (code_point << 6) | (c & 0x3F);
  }
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  // The lower bound refuses overlong forms: E0 80 80 decodes to 0, below 0x800. The upper one
  // refuses F4 90 80 80, which decodes to 0x110000.
  if (code_point < lowest || code_point > 0x10FFFF || surrogate) return 0;
  return length;
}

}  // namespace

std::string printable_name(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  while (!name.empty()) {
    const auto c = static_cast<unsigned char>(name[0]);
    std::size_t length = 1;
    if (c == 0x1B) {
      out += "\\e";
    } else if (c == '\\') {
      // Doubled so that a backslash in the name cannot be mistaken for the start of an escape.
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += byte_escape(c);
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      std::uint32_t code_point = 0;
      length = utf8_sequence(name, code_point);
      if (length == 0) {
        out += byte_escape(c);
        // Only the rejected byte is passed over, as the next one may start a valid sequence.
        length = 1;
      } else if (code_point < 0xA0) {
        out += code_point_escape(code_point);
      } else {
        out += name.substr(0, length);
      }
    }
    name.remove_prefix(length);
  }
  return out;
}

}  // namespace kib
