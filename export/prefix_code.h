// SPDX-License-Identifier: MIT
// Prefix codes of limited length for deflate blocks: the code lengths that suit a table of
// symbol frequencies, and the canonical codes those lengths give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kib {

// The longest code a deflate block may use: 15 bits for its symbols, 7 for the code lengths.
inline constexpr int kMaxCodeBits = 15;
inline constexpr int kMaxLengthCodeBits = 7;
// The largest alphabet a deflate block codes: the literals and lengths.
inline constexpr std::size_t kMostSymbols = 288;

// Fills `lengths` (as many as `freqs`) with the code length of each symbol, none longer than
// `max_bits`, 0 for a symbol that does not occur. The code is always complete, as inflaters
// require: when fewer than two symbols occur, the first symbols that do not get a length too,
// so that two symbols have a code of one bit. `freqs` must not hold more than 2^max_bits
// symbols, nor more than kMostSymbols.
void limited_code_lengths(std::span<const std::uint32_t> freqs, int max_bits,
                          std::span<std::uint8_t> lengths);

// Fills `codes` with the canonical code of each symbol of `lengths`, its bits reversed so that
// it goes into a stream that is written lowest bit first.
void canonical_codes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes);

}  // namespace kib
