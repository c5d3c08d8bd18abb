// SPDX-License-Identifier: MIT
#include "console/pc/tick_clock.h"

#include <time.h>

#include <algorithm>

namespace kib::pc {

// Derives the PC's tick count from local time. TickClock reads the wall clock once, as an anchor,
// and then adds elapsed monotonic time, so later changes to the system time do not move the ticks.
// Each reading converts the time within the day to ticks and compares the day with that of the
// previous reading.
LocalMoment SystemTime::local() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const std::int64_t seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  // The year and day of the year name the local day; they change at each local midnight.
  const std::int64_t day = static_cast<std::int64_t>(local.tm_year) * 400 + local.tm_yday;
  // A leap second, 23:59:60, would reach the next day's range, so it is held at the last
  // millisecond.
  return {day, std::min(seconds * 1000 + now.tv_nsec / 1'000'000, kMillisecondsPerDay - 1)};
}

std::uint32_t ticks_at(std::int64_t milliseconds_since_midnight) {
  return static_cast<std::uint32_t>(milliseconds_since_midnight * kTicksPerDay /
                                    kMillisecondsPerDay);
}

std::int64_t milliseconds_to_next_tick(std::int64_t milliseconds_since_midnight) {
  const std::int64_t next_tick = ticks_at(milliseconds_since_midnight) + 1;
  // The first millisecond at which the count reaches next_tick.
  const std::int64_t at = (next_tick * kMillisecondsPerDay + kTicksPerDay - 1) / kTicksPerDay;
  // At least 1, so a caller that waits this long always makes progress.
  return std::max<std::int64_t>(1, at - milliseconds_since_midnight);
}

std::int64_t TickClock::milliseconds_since_start_day() {
  const Nanoseconds now = time_.monotonic();
  if (!anchor_) anchor_ = Anchor{now, time_.local().milliseconds};
  return anchor_->milliseconds + std::max<Nanoseconds>(0, now - anchor_->monotonic) / 1'000'000;
}

std::int64_t TickClock::milliseconds_of_day() {
  return milliseconds_since_start_day() % kMillisecondsPerDay;
}

ClockReading TickClock::read() {
  const std::int64_t since = milliseconds_since_start_day();
  const std::int64_t day = since / kMillisecondsPerDay;
  // Several midnights between two readings raise the flag only once.
  const bool midnight = day != last_day_;
  last_day_ = day;
  return {ticks_at(since % kMillisecondsPerDay), midnight};
}

}  // namespace kib::pc
