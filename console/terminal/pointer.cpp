// SPDX-License-Identifier: MIT
#include "console/terminal/pointer.h"

namespace kib::terminal {
namespace {

constexpr std::uint16_t kEveryButton =
    mouse_button::kLeft | mouse_button::kRight | mouse_button::kMiddle;

// The driver's mask for the report's button: left 1, right 2, middle 4; none for motion
// without a button and for the wheel.
std::uint16_t button_of(std::uint16_t code) {
  if (code & 64) return 0;
  switch (code & 3) {
    case 0:
      return mouse_button::kLeft;
    case 1:
      return mouse_button::kMiddle;
    case 2:
      return mouse_button::kRight;
    default:
      return 0;
  }
}

}  // namespace

pc::PointerEvent pointer_event_of(const MouseReport& report) {
  pc::PointerEvent event{report.col, report.row};
  if (report.code & 32) return event;  // motion: the buttons stay as they are
  // A release without a button (X10) lets go of every button.
  event.buttons = report.release && (report.code & 3) == 3 ? kEveryButton : button_of(report.code);
  if (event.buttons == 0) return event;
  event.kind = report.release ? pc::PointerEvent::Kind::kRelease : pc::PointerEvent::Kind::kPress;
  return event;
}

}  // namespace kib::terminal
