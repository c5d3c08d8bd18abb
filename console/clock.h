// SPDX-License-Identifier: MIT
// The BIOS tick clock (INT 1Ah 00h).
#pragma once

#include <cstdint>

namespace kib {

// Ticks in a day: the count goes back to 0 at midnight after 1,573,040 (1800B0h) ticks.
inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;

struct ClockReading {
  std::uint32_t ticks;
  bool midnight;  // set on the first reading after midnight has passed
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual ClockReading read_clock() = 0;
};

}  // namespace kib
