// SPDX-License-Identifier: MIT
// The Adler-32 checksum that ends a zlib stream, summed 32 bytes at a time where the processor
// has AVX2 (built with GCC against glibc), 16 where it has SSE2 (every x86-64), else by zlib.
#pragma once

#include <cstdint>
#include <span>

namespace kib {

inline constexpr std::uint32_t kAdlerStart = 1;

// The widest units the processor sums in, or SSE2's 16 bytes even where it has wider.
enum class AdlerUnits { kWidest, kSse2 };

// The checksum `adler` carried on over `bytes`.
std::uint32_t adler32_update(std::uint32_t adler, std::span<const std::uint8_t> bytes,
                             AdlerUnits units = AdlerUnits::kWidest);

}  // namespace kib
