// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <vector>

#include "support/viewing.h"

namespace kib {
namespace {

// A clock that gives the readings it was told, then repeats the last one.
class ScriptedClock final : public Clock {
 public:
  explicit ScriptedClock(std::vector<ClockReading> readings) : readings_(std::move(readings)) {}
  ClockReading read_clock() override {
    const ClockReading r = readings_[next_ < readings_.size() ? next_ : readings_.size() - 1];
    ++next_;
    return r;
  }
  std::size_t reads() const { return next_; }

 private:
  std::vector<ClockReading> readings_;
  std::size_t next_ = 0;
};

struct WaitCase {
  const char* name;
  std::uint16_t ticks;
  std::vector<ClockReading> readings;
  std::size_t reads;  // readings taken before the wait ends
};

TEST(Dlay, EndsAtTheRightTickBoundary) {
  const WaitCase cases[] = {
      {"one tick", 1, {{100, false}, {100, false}, {100, false}, {101, false}}, 4},
      {"two ticks", 2, {{100, false}, {101, false}, {102, false}}, 3},
      {"past the low 16 bits", 2, {{65534, false}, {65535, false}, {65536, false}}, 3},
      {"a late reading", 2, {{7, false}, {20, false}}, 2},
      // Started at the last tick of the day: the target 1,573,041 becomes 1 at the reading
      // that carries the midnight flag, whose own count is not looked at.
      {"across midnight", 2, {{1573039, false}, {5, true}, {0, false}, {1, false}}, 4},
  };
  for (const WaitCase& c : cases) {
    ScriptedClock clock(c.readings);
    std::uint16_t ticks = c.ticks;
    dlay(clock, ticks);
    EXPECT_EQ(clock.reads(), c.reads) << c.name;
    EXPECT_EQ(ticks, c.ticks) << c.name;
  }
}

TEST(DisplaySpeed, EverySequenceWaitsAndPlainTextNever) {
  struct SpeedCase {
    std::int16_t speed;
    std::uint32_t ticks_spent;
  };
  // Three sequences (one of them private); each wait takes speed + 1 clock readings here.
  for (const SpeedCase c : {SpeedCase{0, 0}, SpeedCase{1, 6}, SpeedCase{2, 9}}) {
    test::Viewing v;
    v.rs().DisplaySpeed = c.speed;
    v.draw("plain \x1b[1mtext\x1b[5;5H and \x1b[?x more\r\n" + test::numbered_lines(30));
    EXPECT_EQ(v.machine().ticks(), c.ticks_spent) << c.speed;
  }
}

TEST(DisplaySpeed, MidnightOnTheMemoryClock) {
  test::Viewing v(MemoryConsoleOptions{.start_ticks = kTicksPerDay - 1});
  v.rs().DisplaySpeed = 2;
  v.draw("\x1b[m");
  EXPECT_EQ(v.machine().ticks(), 2u);  // readings 1573039, midnight, 1; the clock moved on
}

}  // namespace
}  // namespace kib
