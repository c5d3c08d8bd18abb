// SPDX-License-Identifier: MIT
#include "console/pc/printable_text.h"

#include <algorithm>
#include <cstdint>

namespace kib {
namespace {

// Makes untrusted bytes harmless to display, in two ways that share one strict UTF-8 decoder. Both
// functions walk the input from the front, copy valid characters whole and step over one byte when
// decoding fails, so they resume at the very next byte. printable_text keeps the information as
// escapes, while listable_name puts a single underscore for each bad character or byte.
constexpr char kHexDigits[] = "0123456789abcdef";

// Writes exactly `digits` digits, highest first, so 0x9B with 4 digits gives 009b.
void append_hex(std::string& out, std::string_view prefix, unsigned value, int digits) {
  out += prefix;
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += kHexDigits[(value >> shift) & 0xF];
}

void append_control(std::string& out, unsigned char c) {
  if (c == 0x1B) {
    out += "\\e";
  } else {
    append_hex(out, "\\x", c, 2);
  }
}

// The length of the valid UTF-8 sequence at the start of `bytes` and its code point, or 0
// when it does not start with one (a stray continuation byte, a truncated sequence, an overlong
// form, a surrogate or a value past U+10FFFF).
struct Decoded {
  std::size_t length = 0;
  std::uint32_t code_point = 0;
};

// The input must not be empty, since the lead byte is read at once. An ASCII lead also yields
// length 0, so callers handle bytes below 0x80 themselves.
Decoded decode_utf8(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  std::uint32_t value = 0;
  std::uint32_t smallest = 0;
  // C0 and C1 are left out because they could only begin overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return {};
  }
  if (bytes.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    value = (value << 6) | (byte(i) & 0x3Fu);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, ED A0 80 to the surrogate
  // D800, and F4 90 80 80 to 110000.
  if (value < smallest || surrogate || value > 0x10FFFF) return {};
  return {length, value};
}

}  // namespace

std::string listable_name(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto c = static_cast<unsigned char>(bytes.front());
    const Decoded decoded = c < 0x80 ? Decoded{1, c} : decode_utf8(bytes);
    const bool control =
        decoded.code_point < 0x20 || (decoded.code_point >= 0x7F && decoded.code_point < 0xA0);
    if (decoded.length == 0 || control) {
      out += '_';
    } else {
      out.append(bytes.substr(0, decoded.length));
    }
    // A failed decode has length 0; without the minimum of 1 the loop would never end. A truncated
    // E2 82 thus becomes two underscores.
    bytes.remove_prefix(std::max<std::size_t>(decoded.length, 1));
  }
  return out;
}

std::string printable_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const auto c = static_cast<unsigned char>(bytes.front());
    if (c == '\\') {
      out += "\\\\";  // doubled, so that an escape in the output always means one
      bytes.remove_prefix(1);
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      append_control(out, c);
      bytes.remove_prefix(1);
      continue;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
      bytes.remove_prefix(1);
      continue;
    }
    const Decoded decoded = decode_utf8(bytes);
    if (decoded.length == 0) {
      append_hex(out, "\\x", c, 2);
      bytes.remove_prefix(1);
    } else if (decoded.code_point < 0xA0) {
      append_hex(out, "\\u", decoded.code_point, 4);
      bytes.remove_prefix(decoded.length);
    } else {
      out.append(bytes.substr(0, decoded.length));
      bytes.remove_prefix(decoded.length);
    }
  }
  return out;
}

}  // namespace kib
