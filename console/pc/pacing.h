// SPDX-License-Identifier: MIT
// When a console looks at its input (a terminal, a window's events), sends a frame and rests.
//
// The program waits by polling (keyboard, mouse, clock) and draws at full speed between
// polls. Looking at the input costs a system call, so a hot poll only counts (or is answered
// without asking at all): every kPollsPerClockCheck-th reads a cheap monotonic clock, and the
// input is looked at when kInputInterval has passed; a frame goes out at most every
// kFrameInterval while drawing. A poll that finds nothing right after another that found
// nothing, with no other activity in between, means the program waits: a frame goes out at
// once and the console rests on its input for a bounded time, so clocks and blinking go on.
#pragma once

#include <cstdint>
#include <optional>

namespace kib::pc {

using Nanoseconds = std::int64_t;

inline constexpr int kPollsPerClockCheck = 64;
inline constexpr Nanoseconds kInputInterval = 1'000'000;
inline constexpr Nanoseconds kFrameInterval = 16'000'000;
// How long nothing may follow an ESC before it is the ESC key.
inline constexpr Nanoseconds kEscapeWait = 25'000'000;
inline constexpr int kRestLimitMilliseconds = 10;
// The VGA blinks every 16 of its 70 frames a second: 0.229 s on, 0.229 s off.
inline constexpr Nanoseconds kBlinkHalfPeriod = 1'000'000'000LL * 16 / 70;

Nanoseconds monotonic_now();

inline bool blink_visible(Nanoseconds now) {
  return now / kBlinkHalfPeriod % 2 == 0;
}

class Pacer {
 public:
  // Counts a hot poll; true on every kPollsPerClockCheck-th, when the clock is to be read.
  bool clock_check_due() {
    if (++polls_ < kPollsPerClockCheck) return false;
    polls_ = 0;
    return true;
  }
  bool input_due(Nanoseconds now) const { return now - last_look_ >= kInputInterval; }
  bool frame_due(Nanoseconds now) const { return now - last_frame_ >= kFrameInterval; }
  void looked(Nanoseconds now) { last_look_ = now; }
  void presented(Nanoseconds now) { last_frame_ = now; }

  // A poll found nothing, with `reads` file reads served so far: true when the poll before
  // found nothing too and no file was read since.
  bool found_nothing(std::uint64_t reads) {
    if (reads != reads_) {
      reads_ = reads;
      empty_polls_ = 1;
      return false;
    }
    return ++empty_polls_ >= 2;
  }
  bool waiting() const { return empty_polls_ >= 2; }
  // A key read or a mouse change: the program is busy, not waiting.
  void activity() { empty_polls_ = 0; }

  // How long a rest may last: at most `limit_ms`, and not past the ESC deadline.
  static int rest_milliseconds(Nanoseconds now, std::optional<Nanoseconds> escape_deadline,
                               int limit_ms);

 private:
  int polls_ = 0;
  int empty_polls_ = 0;
  std::uint64_t reads_ = 0;
  Nanoseconds last_look_ = 0;
  Nanoseconds last_frame_ = 0;
};

}  // namespace kib::pc
