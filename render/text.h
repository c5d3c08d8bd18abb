// SPDX-License-Identifier: MIT
// Texts: NUL-terminated strings of at most 80 characters, each in an 81-byte slot.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace kib {

inline constexpr std::size_t kTextMax = 80;
using Text = std::array<char, kTextMax + 1>;

// Copies at most 80 characters of `source` and ends the copy with a NUL.
inline void set_text(Text& text, std::string_view source) {
  const std::size_t n = source.size() < kTextMax ? source.size() : kTextMax;
  for (std::size_t i = 0; i < n; ++i) text[i] = source[i];
  text[n] = '\0';
}

inline std::string_view text_view(const Text& text) {
  std::size_t n = 0;
  while (n < kTextMax && text[n] != '\0') ++n;
  return {text.data(), n};
}

}  // namespace kib
