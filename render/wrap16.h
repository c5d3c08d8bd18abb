// SPDX-License-Identifier: MIT
// 16-bit arithmetic that wraps modulo 65,536, as every counter and position of the program does.
#pragma once

#include <cstdint>

namespace kib {

constexpr std::int16_t wrap16(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}
constexpr std::int16_t add16(std::int16_t a, std::int32_t b) {
  return wrap16(a + b);
}
constexpr std::int16_t sub16(std::int16_t a, std::int32_t b) {
  return wrap16(a - b);
}

}  // namespace kib
