// SPDX-License-Identifier: MIT
// Palettes stored as red, green and blue components of 6 bits, three bytes a colour.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/art_picture.h"

namespace kib {

inline constexpr std::size_t kVgaTripleBytes = 3;

// The sixteen colours of `bytes`, colour k being the triple numbered entries[k].
inline ArtPalette palette_of_triples(std::span<const std::uint8_t> bytes,
                                     const std::array<std::size_t, 16>& entries) {
  ArtPalette palette;
  for (std::size_t k = 0; k < palette.size(); ++k) {
    const auto triple = bytes.subspan(entries[k] * kVgaTripleBytes, kVgaTripleBytes);
    palette[k] = {widen_vga_component(triple[0]), widen_vga_component(triple[1]),
                  widen_vga_component(triple[2])};
  }
  return palette;
}

// Triples 0 to 15 in order.
inline constexpr std::array<std::size_t, 16> kFirstSixteenEntries = {0, 1, 2,  3,  4,  5,  6,  7,
                                                                     8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace kib
