// SPDX-License-Identifier: MIT
// The BIOS tick count: ticks since local midnight, 1,573,040 of them in a day, and the flag
// that the first reading after midnight carries.
#pragma once

#include <cstdint>
#include <optional>

#include "console/clock.h"

namespace kib::terminal {

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// A moment in local time: a day number that changes at each local midnight, and the
// milliseconds since that midnight.
struct LocalMoment {
  std::int64_t day;
  std::int64_t milliseconds;
};

// Now, by the system's clock and time zone.
LocalMoment local_moment_now();

std::uint32_t ticks_at(std::int64_t milliseconds_since_midnight);
// How long until the count next changes, at least 1 ms.
std::int64_t milliseconds_to_next_tick(std::int64_t milliseconds_since_midnight);

class TickClock {
 public:
  ClockReading read(LocalMoment now);

 private:
  std::optional<std::int64_t> last_day_;
};

}  // namespace kib::terminal
