// SPDX-License-Identifier: MIT
// The mouse driver's pointer, moved by what the mouse did over the text screen.
//
// A PC driver counts relative motion; a console reports the cell under the mouse. The pointer
// keeps a position of its own in driver units (8 to a text cell) and each reported move of n
// cells adds 8n to it, so a program that puts the pointer back after each move sees motion
// as on a PC. A press is held until a reading has seen it, even when its release arrived with
// it, so no click is lost between two readings.
#pragma once

#include <cstdint>
#include <optional>

#include "console/mouse.h"
#include "console/pc/pc_model.h"

namespace kib::pc {

// What the mouse did, in text-screen terms: the cell it is over (only the difference between
// two events' cells moves the pointer, so any origin serves), and the buttons (a mouse_button
// mask) pressed or let go; a move leaves the buttons as they are.
struct PointerEvent {
  enum class Kind { kMove, kPress, kRelease };
  int col = 0;
  int row = 0;
  Kind kind = Kind::kMove;
  std::uint16_t buttons = 0;
};

class Pointer {
 public:
  void apply(const PointerEvent& event);
  // INT 33h 3: the buttons held and the position.
  MouseStatus read();
  // INT 33h 4.
  void place(std::int16_t x, std::int16_t y);
  // INT 33h 0: centre of the screen, no button held.
  void reset();

 private:
  struct CellPosition {
    int col;
    int row;
  };

  void move_by_cells(int cols, int rows);

  std::int16_t x_ = kPointerResetX;
  std::int16_t y_ = kPointerResetY;
  std::uint16_t held_ = 0;
  std::uint16_t seen_ = 0;          // held buttons a reading has reported
  std::uint16_t let_go_later_ = 0;  // released before any reading saw them held
  std::optional<CellPosition> last_cell_;
};

}  // namespace kib::pc
