// SPDX-License-Identifier: MIT
// DOS's text convention: a Ctrl-Z (1Ah) ends a text, and what follows it is not shown, as
// `type` stops there. The file services end a picture at its first Ctrl-Z, as at its trailer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kib {

inline constexpr std::uint8_t kTextEnd = 0x1A;

// How many of `bytes` come before the first Ctrl-Z: all of them when there is none.
inline std::size_t bytes_before_text_end(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return 0;
  const void* found = std::memchr(bytes.data(), kTextEnd, bytes.size());
  return found != nullptr
             ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data())
             : bytes.size();
}

}  // namespace kib
