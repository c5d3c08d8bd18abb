// SPDX-License-Identifier: MIT
// The colour command's values as data. The four colour components occupy separate bits of one
// packed byte, laid out as in the attribute: foreground bits 0-2, intensity bit 3, background
// bits 4-6, blink bit 7. Every classic value but 7 keeps some bits and sets others; 7 swaps
// the foreground and background colours. Beside the byte, a value may clear either half of the
// true-colour pair, and a few values stand for more than bits: 38 and 48 begin a colour of
// their own, 100-107 set a bright background as one.
#pragma once

#include <array>
#include <cstdint>

#include "console/pc/sgr_colours.h"

namespace kib {

namespace colour_bits {
inline constexpr std::uint8_t kFore = 0x07;
inline constexpr std::uint8_t kBright = 0x08;
inline constexpr std::uint8_t kBack = 0x70;
inline constexpr std::uint8_t kBlink = 0x80;
}  // namespace colour_bits

// The halves of the pair a value clears.
namespace pair_halves {
inline constexpr std::uint8_t kForeground = 1;
inline constexpr std::uint8_t kBackground = 2;
inline constexpr std::uint8_t kBoth = 3;
}  // namespace pair_halves

enum class ColourKind : std::uint8_t {
  kBits,              // keep and set bits of the packed byte
  kSwap,              // 7: the foreground and background colours change places
  kOwnForeground,     // 38: ";2;R;G;B" or ";5;N" follows
  kOwnBackground,     // 48: the same for the background
  kBrightBackground,  // 100-107: the bright VGA colour as the background's own
};

struct ColourEffect {
  std::uint8_t keep = 0xFF;
  std::uint8_t set = 0;
  ColourKind kind = ColourKind::kBits;
  std::uint8_t clears = 0;  // pair_halves
};

// The effect of each value 0-255; values without one keep everything.
inline constexpr std::array<ColourEffect, 256> kColourEffects = [] {
  using namespace colour_bits;
  using namespace pair_halves;
  constexpr auto bits = [](std::uint8_t cleared, std::uint8_t set, std::uint8_t halves) {
    return ColourEffect{static_cast<std::uint8_t>(~cleared), set, ColourKind::kBits, halves};
  };
  std::array<ColourEffect, 256> effects{};
  effects[0] = {0x00, 0x07, ColourKind::kBits, kBoth};
  effects[1] = bits(kBright, kBright, kForeground);
  effects[5] = bits(kBlink, kBlink, kBackground);
  effects[7] = {0xFF, 0, ColourKind::kSwap, kBoth};
  effects[22] = bits(kBright, 0, kForeground);
  effects[25] = bits(kBlink, 0, kBackground);
  effects[38] = {0xFF, 0, ColourKind::kOwnForeground, 0};
  effects[39] = bits(kFore, 0x07, kForeground);
  effects[48] = {0xFF, 0, ColourKind::kOwnBackground, 0};
  effects[49] = bits(kBack, 0x00, kBackground);
  for (int n = 0; n < 8; ++n) {
    const std::uint8_t pc = kPcOfAnsi[n];
    effects[30 + n] = bits(kFore, pc, kForeground);
    effects[40 + n] = bits(kBack, static_cast<std::uint8_t>(pc << 4), kBackground);
    effects[90 + n] = bits(kFore | kBright, static_cast<std::uint8_t>(pc | kBright), kForeground);
    effects[100 + n] = {0xFF, 0, ColourKind::kBrightBackground, 0};
  }
  return effects;
}();

constexpr std::uint8_t swap_colours(std::uint8_t packed) {
  return static_cast<std::uint8_t>((packed & (colour_bits::kBright | colour_bits::kBlink)) |
                                   (packed & colour_bits::kFore) << 4 |
                                   (packed & colour_bits::kBack) >> 4);
}

}  // namespace kib
