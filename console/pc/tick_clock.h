// SPDX-License-Identifier: MIT
// The BIOS tick count: ticks since local midnight, 1,573,040 of them in a day, and the flag
// that the first reading after midnight carries.
//
// The count starts from the local time of day at the first reading and from then on advances
// with the monotonic clock alone, so a jump of the wall clock (a suspended machine waking, a
// time server's step, the end of daylight saving time) never stretches or freezes a wait
// counted in ticks; midnight is still reported once each time the count passes it.
#pragma once

#include <cstdint>
#include <optional>

#include "console/clock.h"
#include "console/pc/pacing.h"

namespace kib::pc {

inline constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

// A moment in local time: a day number that changes at each local midnight, and the
// milliseconds since that midnight.
struct LocalMoment {
  std::int64_t day;
  std::int64_t milliseconds;
};

// Where the tick clock takes its time from.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual Nanoseconds monotonic() = 0;
  virtual LocalMoment local() = 0;
};

// The system's monotonic clock, and its wall clock in the local time zone.
class SystemTime final : public TimeSource {
 public:
  Nanoseconds monotonic() override { return monotonic_now(); }
  LocalMoment local() override;
};

std::uint32_t ticks_at(std::int64_t milliseconds_since_midnight);
// How long until the count next changes, at least 1 ms.
std::int64_t milliseconds_to_next_tick(std::int64_t milliseconds_since_midnight);

class TickClock {
 public:
  explicit TickClock(TimeSource& time) : time_(time) {}

  ClockReading read();
  // The milliseconds since the midnight the count last passed.
  std::int64_t milliseconds_of_day();

 private:
  struct Anchor {
    Nanoseconds monotonic;
    std::int64_t milliseconds;  // the local time of day then
  };
  // Milliseconds since the midnight before the first reading.
  std::int64_t milliseconds_since_start_day();

  TimeSource& time_;
  std::optional<Anchor> anchor_;
  std::int64_t last_day_ = 0;  // days passed since the first reading's
};

}  // namespace kib::pc
