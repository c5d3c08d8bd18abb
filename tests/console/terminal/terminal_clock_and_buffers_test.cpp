// SPDX-License-Identifier: MIT
// The tick clock, the type-ahead buffer and the console's pacing, with times given by the test.
#include <gtest/gtest.h>

#include "console/terminal/pacing.h"
#include "console/terminal/tick_clock.h"
#include "console/terminal/type_ahead.h"

namespace kib::terminal {
namespace {

// Checks the tick arithmetic, the key buffer and the pacing rules with plain numbers in place of
// clocks. TickClock is handed a day and a time of day at each reading and remembers enough to
// notice a new day. Pacer is likewise told the time or the read count by its caller, so its
// answers depend on the calls made before.
TEST(TerminalTickClock, TicksCountedFromMidnight) {
  struct Case {
    std::int64_t milliseconds;
    std::uint32_t ticks;
  };
  // A tick is 86,400,000 / 1,573,040 ms, and part of a tick is dropped: 60,000 ms is 1092.4 ticks
  // and gives 1092.
  const Case cases[] = {
      {0, 0},
      {54, 0},
      {55, 1},  // 1,573,040 ticks a day: one every 54.9 ms
      {1000, 18},
      {60'000, 1092},
      {43'200'000, 786'520},  // noon: half a day
      {kMillisecondsPerDay - 1, kTicksPerDay - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ticks_at(c.milliseconds), c.ticks) << c.milliseconds;
}

TEST(TerminalTickClock, TimeToTheNextTick) {
  // The samples include both sides of a tick's edge: from 54 ms the next tick is 1 ms away, from
  // 55 ms it is 55 ms away, at 110.
  for (const std::int64_t ms : {0LL, 1LL, 54LL, 55LL, 1000LL, 43'200'000LL}) {
    const std::int64_t wait = milliseconds_to_next_tick(ms);
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 55);
    EXPECT_EQ(ticks_at(ms + wait), ticks_at(ms) + 1) << ms;
    if (wait > 1) {
      EXPECT_EQ(ticks_at(ms + wait - 1), ticks_at(ms)) << ms;
    }
  }
}

TEST(TerminalTickClock, MidnightFlagOnTheFirstReadingOfANewDay) {
  TickClock clock;
  EXPECT_FALSE(clock.read({100, kMillisecondsPerDay - 10}).midnight) << "first reading ever";
  EXPECT_FALSE(clock.read({100, kMillisecondsPerDay - 1}).midnight);
  const ClockReading after = clock.read({101, 20});
  EXPECT_TRUE(after.midnight);
  EXPECT_EQ(after.ticks, 0u);
  EXPECT_FALSE(clock.read({101, 80}).midnight) << "only the first reading carries it";
  // The time of day equals that of the reading before, so a clock that merely looked for the count
  // running backwards would miss these midnights.
  EXPECT_TRUE(clock.read({104, 80}).midnight) << "several midnights: one flag";
}

TEST(TerminalTypeAhead, FifteenKeysWaitInOrderAndASixteenthIsLost) {
  TypeAhead buffer;
  EXPECT_TRUE(buffer.empty());
  for (KeyWord k = 1; k <= 15; ++k) EXPECT_TRUE(buffer.push(k)) << k;
  EXPECT_TRUE(buffer.full());
  EXPECT_FALSE(buffer.push(16));
  for (KeyWord k = 1; k <= 10; ++k) EXPECT_EQ(buffer.pop(), k);
  // Ten pops made room for exactly ten keys beside the five still waiting, and the order must hold
  // across the end of the storage.
  for (KeyWord k = 16; k <= 25; ++k) EXPECT_TRUE(buffer.push(k)) << "around the ring";
  for (KeyWord k = 11; k <= 25; ++k) EXPECT_EQ(buffer.pop(), k);
  EXPECT_TRUE(buffer.empty());
}

constexpr Nanoseconds kMs = 1'000'000;

TEST(TerminalPacing, TheHotPollReadsTheClockOnlyNowAndThen) {
  Pacer pacer;
  int checks = 0;
  // Each true answer adds one, so the sum is the number of clock checks in ten rounds of polls.
  for (int poll = 0; poll < 10 * kPollsPerClockCheck; ++poll) checks += pacer.clock_check_due();
  EXPECT_EQ(checks, 10);
}

TEST(TerminalPacing, InputAndFramesAreDueAfterTheirIntervals) {
  Pacer pacer;
  pacer.looked(100 * kMs);
  pacer.presented(100 * kMs);
  // Asking does not restart an interval; looked() and presented() set its start.
  EXPECT_FALSE(pacer.input_due(100 * kMs));
  EXPECT_TRUE(pacer.input_due(101 * kMs));
  EXPECT_FALSE(pacer.frame_due(115 * kMs));
  EXPECT_TRUE(pacer.frame_due(116 * kMs));
}

// The first empty poll has nothing to compare with. After that a changed read count, or a call to
// activity(), makes the next empty poll a first one again.
TEST(TerminalPacing, WaitingIsTwoEmptyPollsWithNothingBetween) {
  Pacer pacer;
  EXPECT_FALSE(pacer.found_nothing(0));
  EXPECT_FALSE(pacer.waiting());
  EXPECT_TRUE(pacer.found_nothing(0));
  EXPECT_TRUE(pacer.waiting());
  EXPECT_TRUE(pacer.found_nothing(0));
  // The drawing loop reads a byte between its polls: never waiting.
  for (std::uint64_t reads = 1; reads < 5; ++reads) EXPECT_FALSE(pacer.found_nothing(reads));
  EXPECT_TRUE(pacer.found_nothing(4)) << "no read since the last poll";
  pacer.activity();  // a key was read
  EXPECT_FALSE(pacer.found_nothing(4));
  EXPECT_TRUE(pacer.found_nothing(4));
}

// Without a deadline the limit alone decides. With one, the shorter of the limit and the time left
// wins, and a deadline already past gives 0 instead of a negative rest.
TEST(TerminalPacing, RestsAreBoundedAndEndByTheEscDeadline) {
  EXPECT_EQ(Pacer::rest_milliseconds(0, std::nullopt, 10), 10);
  EXPECT_EQ(Pacer::rest_milliseconds(0, 25 * kMs, 10), 10);
  EXPECT_EQ(Pacer::rest_milliseconds(20 * kMs, 25 * kMs, 10), 5);
  EXPECT_EQ(Pacer::rest_milliseconds(30 * kMs, 25 * kMs, 10), 0) << "past the deadline";
  EXPECT_EQ(Pacer::rest_milliseconds(0, std::nullopt, 3), 3);
}

// The phase depends on the time alone: on up to 228 ms, off from 229 to 457, on again at 458.
TEST(TerminalPacing, BlinkAtTheVgaRate) {
  EXPECT_TRUE(blink_visible(0));
  EXPECT_TRUE(blink_visible(228 * kMs));
  EXPECT_FALSE(blink_visible(229 * kMs));
  EXPECT_FALSE(blink_visible(457 * kMs));
  EXPECT_TRUE(blink_visible(458 * kMs));
}

}  // namespace
}  // namespace kib::terminal
