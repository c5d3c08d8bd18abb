// SPDX-License-Identifier: MIT
// The tick clock, the type-ahead buffer and the console's pacing, with times given by the test.
#include <gtest/gtest.h>

#include <stdexcept>

#include "ansi/escape.h"
#include "console/pc/pacing.h"
#include "console/pc/tick_clock.h"
#include "console/pc/type_ahead.h"

namespace kib::pc {
namespace {

// Checks time keeping and polling policy without a real clock or real waiting. The tick functions
// are pure and are given milliseconds, while TickClock reads whatever TestTime holds at that
// moment. SteppedClock wraps the two for the delay test, so reading the clock is itself what moves
// time on. TypeAhead and Pacer carry state from call to call, so the order of calls inside their
// tests is part of what is checked.
TEST(TerminalTickClock, TicksCountedFromMidnight) {
  struct Case {
    std::int64_t milliseconds;
    std::uint32_t ticks;
  };
  // The count rounds down: 54 ms is 0.98 of a tick and gives 0, 55 ms is just over one, and 1000
  // ms is 18.2 and gives 18.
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
  for (const std::int64_t ms : {0LL, 1LL, 54LL, 55LL, 1000LL, 43'200'000LL}) {
    const std::int64_t wait = milliseconds_to_next_tick(ms);
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 55);
    EXPECT_EQ(ticks_at(ms + wait), ticks_at(ms) + 1) << ms;
    // The wait must also be the shortest one: a millisecond earlier the count is still the old
    // one. At 0 the wait is 55, at 54 it is 1.
    if (wait > 1) {
      EXPECT_EQ(ticks_at(ms + wait - 1), ticks_at(ms)) << ms;
    }
  }
}

constexpr Nanoseconds kMs = 1'000'000;

// Time the test moves: both clocks advance together, and the wall clock alone can jump.
class TestTime final : public TimeSource {
 public:
  // The day number keeps wall_ms_ positive when a test jumps back past midnight, which the
  // division and remainder in local() rely on.
  TestTime(std::int64_t day, std::int64_t milliseconds)
      : wall_ms_(day * kMillisecondsPerDay + milliseconds) {}
  Nanoseconds monotonic() override { return monotonic_; }
  LocalMoment local() override {
    return {wall_ms_ / kMillisecondsPerDay, wall_ms_ % kMillisecondsPerDay};
  }
  // The wall clock moves in whole milliseconds, so a step that is not a multiple of kMs would let
  // the two clocks drift apart.
  void pass(Nanoseconds how_long) {
    monotonic_ += how_long;
    wall_ms_ += how_long / kMs;
  }
  void jump_wall(std::int64_t milliseconds) { wall_ms_ += milliseconds; }

 private:
  Nanoseconds monotonic_ = 5'000 * kMs;
  std::int64_t wall_ms_;
};

TEST(TerminalTickClock, CountsFromTheLocalTimeOfDayAndFlagsEachMidnightOnce) {
  TestTime time(100, kMillisecondsPerDay - 10);
  TickClock clock(time);
  const ClockReading first = clock.read();
  EXPECT_FALSE(first.midnight) << "first reading ever";
  EXPECT_EQ(first.ticks, kTicksPerDay - 1);
  time.pass(5 * kMs);
  EXPECT_FALSE(clock.read().midnight);
  // 10 ms before midnight plus 5 and 25 ms is 20 ms into day 101, still short of the first tick,
  // hence a count of 0.
  time.pass(25 * kMs);
  const ClockReading after = clock.read();
  EXPECT_TRUE(after.midnight);
  EXPECT_EQ(after.ticks, 0u);
  time.pass(60 * kMs);
  EXPECT_FALSE(clock.read().midnight) << "only the first reading carries it";
  // The time of day ends up where it was, so the change of day alone has to raise the flag.
  time.pass(3 * kMillisecondsPerDay * kMs);
  EXPECT_TRUE(clock.read().midnight) << "several midnights: one flag";
}

// A console clock over the test's time: every reading lets a millisecond pass, and at one
// reading the wall clock jumps.
class SteppedClock final : public Clock {
 public:
  SteppedClock(TestTime& time, int jump_at_reading, std::int64_t jump_ms)
      : time_(time), ticks_(time), jump_at_(jump_at_reading), jump_ms_(jump_ms) {}
  ClockReading read_clock() override {
    time_.pass(kMs);
    // The jump comes after the millisecond has passed and before the reading is taken, so this
    // same reading already shows the new wall time.
    if (++readings_ == jump_at_) time_.jump_wall(jump_ms_);
    // A thousand seconds of readings: a wait of a few ticks that gets here never ends.
    if (readings_ > 1'000'000) throw std::runtime_error("the wait does not end");
    return ticks_.read();
  }

 private:
  TestTime& time_;
  TickClock ticks_;
  int readings_ = 0;
  int jump_at_;
  std::int64_t jump_ms_;
};

TEST(TerminalTickClock, ADelayLastsItsTicksWhateverTheWallClockDoes) {
  constexpr std::int64_t kHour = 3'600'000;
  struct Case {
    const char* what;
    std::int64_t start_ms;  // local time of day at the start
    std::int64_t jump_ms;   // the wall clock's jump during the delay
  };
  // One reading costs 1 ms, so the jump at reading 100 falls about 100 ms into a delay of some
  // 1100 ms. The month's jump leaves the time of day alone and changes just the date.
  const Case cases[] = {
      {"steady, through midnight", kMillisecondsPerDay - 500, 0},
      {"forward past midnight", kMillisecondsPerDay - 60'000, 2 * kHour},
      {"back an hour", 2 * kHour, -kHour},
      {"back past midnight", 10'000, -kHour},
      {"forward a month", 12 * kHour, 30 * kMillisecondsPerDay},
  };
  for (const Case& c : cases) {
    TestTime time(200, c.start_ms);
    SteppedClock clock(time, 100, c.jump_ms);
    const Nanoseconds before = time.monotonic();
    std::uint16_t ticks = 20;
    ASSERT_NO_THROW(dlay(clock, ticks)) << c.what;
    const Nanoseconds waited = time.monotonic() - before;
    // Twenty ticks last about 1098 ms. The bounds of 1026 and 1155 ms allow a tick either way, as
    // the delay may start anywhere within a tick. The monotonic clock measures it because the
    // jumps do not touch that one.
    EXPECT_GE(waited, 19 * 54 * kMs) << c.what;
    EXPECT_LE(waited, 21 * 55 * kMs) << c.what;
  }
}

TEST(TerminalTypeAhead, FifteenKeysWaitInOrderAndASixteenthIsLost) {
  TypeAhead buffer;
  EXPECT_TRUE(buffer.empty());
  for (KeyWord k = 1; k <= 15; ++k) EXPECT_TRUE(buffer.push(k)) << k;
  EXPECT_TRUE(buffer.full());
  EXPECT_FALSE(buffer.push(16));
  for (KeyWord k = 1; k <= 10; ++k) EXPECT_EQ(buffer.pop(), k);
  // Five keys are left after ten pops, so ten more fill the buffer again. Key 16, refused above,
  // left nothing behind and goes in now.
  for (KeyWord k = 16; k <= 25; ++k) EXPECT_TRUE(buffer.push(k)) << "around the ring";
  for (KeyWord k = 11; k <= 25; ++k) EXPECT_EQ(buffer.pop(), k);
  EXPECT_TRUE(buffer.empty());
}

TEST(TerminalPacing, TheHotPollReadsTheClockOnlyNowAndThen) {
  Pacer pacer;
  int checks = 0;
  for (int poll = 0; poll < 10 * kPollsPerClockCheck; ++poll) checks += pacer.clock_check_due();
  EXPECT_EQ(checks, 10);
}

TEST(TerminalPacing, InputAndFramesAreDueAfterTheirIntervals) {
  Pacer pacer;
  // Input and frames have separate start times: 1 ms is enough for input, while a frame is not due
  // at 15 ms and is due at 16.
  pacer.looked(100 * kMs);
  pacer.presented(100 * kMs);
  EXPECT_FALSE(pacer.input_due(100 * kMs));
  EXPECT_TRUE(pacer.input_due(101 * kMs));
  EXPECT_FALSE(pacer.frame_due(115 * kMs));
  EXPECT_TRUE(pacer.frame_due(116 * kMs));
}

// The argument is a running count of reads. A poll counts as waiting when the previous empty poll
// saw the same count and no activity() came between them.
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

// The rest is the time left to the deadline, held between 0 and the given limit: 25 - 20 leaves 5
// ms, and 25 - 0 is cut to 10.
TEST(TerminalPacing, RestsAreBoundedAndEndByTheEscDeadline) {
  EXPECT_EQ(Pacer::rest_milliseconds(0, std::nullopt, 10), 10);
  EXPECT_EQ(Pacer::rest_milliseconds(0, 25 * kMs, 10), 10);
  EXPECT_EQ(Pacer::rest_milliseconds(20 * kMs, 25 * kMs, 10), 5);
  EXPECT_EQ(Pacer::rest_milliseconds(30 * kMs, 25 * kMs, 10), 0) << "past the deadline";
  EXPECT_EQ(Pacer::rest_milliseconds(0, std::nullopt, 3), 3);
}

// Visible comes first, and each half lasts between 228.5 and 229 ms, so the second change falls
// between 457 and 458 ms.
TEST(TerminalPacing, BlinkAtTheVgaRate) {
  EXPECT_TRUE(blink_visible(0));
  EXPECT_TRUE(blink_visible(228 * kMs));
  EXPECT_FALSE(blink_visible(229 * kMs));
  EXPECT_FALSE(blink_visible(457 * kMs));
  EXPECT_TRUE(blink_visible(458 * kMs));
}

}  // namespace
}  // namespace kib::pc
