// SPDX-License-Identifier: MIT
// The mouse driver's pointer, moved by the terminal's mouse reports: each report becomes what
// the mouse did in the driver's terms, which the PC's pointer follows.
#pragma once

#include <cstdint>

#include "console/mouse.h"
#include "console/pc/pointer.h"
#include "console/terminal/input_decoder.h"

namespace kib::terminal {

// What an SGR or X10 report says the mouse did: its cell, and the button pressed or let go
// (none for motion and the wheel; every button for X10's release, which names none).
pc::PointerEvent pointer_event_of(const MouseReport& report);

class Pointer {
 public:
  void apply(const MouseReport& report) { pointer_.apply(pointer_event_of(report)); }
  // INT 33h 3: the buttons held and the position.
  MouseStatus read() { return pointer_.read(); }
  // INT 33h 4.
  void place(std::int16_t x, std::int16_t y) { pointer_.place(x, y); }
  // INT 33h 0: centre of the screen, no button held.
  void reset() { pointer_.reset(); }

 private:
  pc::Pointer pointer_;
};

}  // namespace kib::terminal
