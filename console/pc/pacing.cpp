// SPDX-License-Identifier: MIT
#include "console/pc/pacing.h"

#include <time.h>

#include <algorithm>

namespace kib::pc {

// Reads a clock that setting the system time does not move, and bounds rests by the ESC deadline.
Nanoseconds monotonic_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<Nanoseconds>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

int Pacer::rest_milliseconds(Nanoseconds now, std::optional<Nanoseconds> escape_deadline,
                             int limit_ms) {
  if (!escape_deadline) return std::max(limit_ms, 0);
  const Nanoseconds left = *escape_deadline - now;
  // Rounded up so the rest does not stop short of the deadline: 1,500,000 ns left gives 2 ms, a
  // deadline already past gives 0.
  const auto left_ms = static_cast<int>(std::max<Nanoseconds>(0, (left + 999'999) / 1'000'000));
  return std::clamp(left_ms, 0, std::max(limit_ms, 0));
}

}  // namespace kib::pc
