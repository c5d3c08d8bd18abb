// SPDX-License-Identifier: MIT
// The colour command's values as data. The four colour components occupy separate bits of one
// packed byte, laid out as in the attribute: foreground bits 0-2, intensity bit 3, background
// bits 4-6, blink bit 7. Every value but 7 keeps some bits and sets others; 7 swaps the
// foreground and background colours.
#pragma once

#include <array>
#include <cstdint>

namespace kib {

struct ColourEffect {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0;
};

namespace colour_bits {
inline constexpr std::uint8_t kFore = 0x07;
inline constexpr std::uint8_t kBright = 0x08;
inline constexpr std::uint8_t kBack = 0x70;
inline constexpr std::uint8_t kBlink = 0x80;
}  // namespace colour_bits

inline constexpr std::uint16_t kSwapColoursValue = 7;

// The effect of each value 0-255; values without one keep every bit.
inline constexpr std::array<ColourEffect, 256> kColourEffects = [] {
  using namespace colour_bits;
  // ANSI colour n is PC colour pc[n].
  constexpr std::uint8_t pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  std::array<ColourEffect, 256> effects{};
  effects[0] = {0x00, 0x07};
  effects[1] = {static_cast<std::uint8_t>(~kBright), kBright};
  effects[5] = {static_cast<std::uint8_t>(~kBlink), kBlink};
  for (int n = 0; n < 8; ++n) {
    effects[30 + n] = {static_cast<std::uint8_t>(~kFore), pc[n]};
    effects[40 + n] = {static_cast<std::uint8_t>(~kBack), static_cast<std::uint8_t>(pc[n] << 4)};
  }
  return effects;
}();

// One parameter of the colour command applied to the packed components. A parameter is a
// 16-bit number: values from 256 up, negative ones among them, do nothing.
constexpr std::uint8_t apply_colour_value(std::uint8_t packed, std::int16_t value) {
  const auto v = static_cast<std::uint16_t>(value);
  if (v > 0xFF) return packed;
  if (v == kSwapColoursValue) {
    return static_cast<std::uint8_t>((packed & (colour_bits::kBright | colour_bits::kBlink)) |
                                     (packed & colour_bits::kFore) << 4 |
                                     (packed & colour_bits::kBack) >> 4);
  }
  const ColourEffect effect = kColourEffects[v];
  return static_cast<std::uint8_t>((packed & effect.keep) | effect.set);
}

}  // namespace kib
