// SPDX-License-Identifier: MIT
#include "console/pc/paced_services.h"

#include <algorithm>

namespace kib::pc {
namespace {

// The mouse of a terminal or of a desktop has three buttons.
constexpr std::uint16_t kMouseButtons = 3;

}  // namespace

// --- Keyboard ---

bool PacedServices::ask_key_waiting() {
  if (ending()) return true;
  const Nanoseconds now = monotonic_now();
  if (pacer_.input_due(now)) look(now);
  if (type_ahead_.empty() && !ending() && found_nothing()) rest(kRestLimitMilliseconds);
  if (!type_ahead_.empty() || ending()) {
    busy();
    return true;
  }
  if (!pacer_.waiting()) answer_no_key_for(kPollsPerClockCheck - 1);
  return false;
}

bool PacedServices::store_key(KeyWord key) {
  busy();
  return !type_ahead_.push(key);
}

// Once the console is ending, every key read gives ESC, until the program has ended.
KeyWord PacedServices::take_key() {
  while (type_ahead_.empty() && !ending()) rest(kRestLimitMilliseconds);
  busy();
  if (type_ahead_.empty()) return keys::kEscape;
  const KeyWord key = type_ahead_.pop();
  key_taken();
  return key;
}

// --- Clock ---

// A program that waits by reading the clock rests until the next tick, when the reading
// changes.
ClockReading PacedServices::read_clock() {
  look_if_due();
  if (found_nothing()) {
    rest(static_cast<int>(std::min<std::int64_t>(
        kRestLimitMilliseconds, milliseconds_to_next_tick(clock_.milliseconds_of_day()))));
  }
  return clock_.read();
}

// --- Mouse ---

MouseReset PacedServices::reset() {
  reset_pointer();
  last_mouse_.reset();
  return {true, kMouseButtons};
}

// A change is activity; the same reading twice with nothing else going on is waiting.
MouseStatus PacedServices::read_mouse() {
  look_if_due();
  const MouseStatus status = read_pointer();
  const bool changed = !last_mouse_ || last_mouse_->buttons != status.buttons ||
                       last_mouse_->x != status.x || last_mouse_->y != status.y;
  last_mouse_ = status;
  if (changed) {
    busy();
  } else if (found_nothing()) {
    rest(kRestLimitMilliseconds);
  }
  return status;
}

// --- Looking at the device ---

void PacedServices::look_if_due() {
  if (!pacer_.clock_check_due()) return;
  const Nanoseconds now = monotonic_now();
  if (pacer_.input_due(now)) look(now);
}

}  // namespace kib::pc
