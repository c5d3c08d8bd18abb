// SPDX-License-Identifier: MIT
// Colour art of the benchmarks' own making: short runs of block and shade characters, each in
// colours of its own, as drawn art is made of. The same seed gives the same art.
#pragma once

#include <cstdint>
#include <string>

namespace kib_bench {

// A linear congruential sequence: next(range) is below `range`.
class ArtDice {
 public:
  explicit ArtDice(std::uint32_t seed) : seed_(seed) {}
  std::uint32_t next(std::uint32_t range) {
    seed_ = seed_ * 1664525 + 1013904223;
    return (seed_ >> 8) % range;
  }

 private:
  std::uint32_t seed_;
};

// Appends one line of coloured runs, ended by CR LF.
inline void append_colour_line(std::string& art, ArtDice& dice) {
  const char blocks[] = "\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF";
  for (std::uint32_t run = 5 + dice.next(15); run > 0; --run) {
    art += "\x1b[" + std::to_string(dice.next(2)) + ";" + std::to_string(30 + dice.next(8)) + ";" +
           std::to_string(40 + dice.next(8)) + "m";
    for (std::uint32_t n = 1 + dice.next(6); n > 0; --n) art += blocks[dice.next(8)];
  }
  art += "\r\n";
}

}  // namespace kib_bench
