// SPDX-License-Identifier: MIT
#include "console/pc/pointer.h"

#include <algorithm>

#include "console/screen.h"

namespace kib::pc {
namespace {

// Turns mouse events in text cells into a driver-style position and button mask. apply() adds the
// distance between successive cells to the position and records button changes, while read()
// reports the state and then completes any release that was waiting for it. The furthest position
// is the corner of the last cell, 632 by 192 on an 80 x 25 screen.
constexpr int kMaxX = (kScreenCols - 1) * kMouseUnitsPerCell;
constexpr int kMaxY = (kScreenRows - 1) * kMouseUnitsPerCell;

}  // namespace

void Pointer::apply(const PointerEvent& event) {
  const CellPosition cell{event.col, event.row};
  // The first event only sets the starting cell.
  if (last_cell_) move_by_cells(cell.col - last_cell_->col, cell.row - last_cell_->row);
  last_cell_ = cell;
  const std::uint16_t button = event.buttons;
  if (event.kind == PointerEvent::Kind::kMove || button == 0) return;
  if (event.kind == PointerEvent::Kind::kPress) {
    held_ |= button;
    // A new press counts as unseen, even if an earlier one was reported.
    seen_ &= static_cast<std::uint16_t>(~button);
    let_go_later_ &= static_cast<std::uint16_t>(~button);
  } else {
    held_ &= static_cast<std::uint16_t>(~(button & seen_));
    // What is still held here was never reported, so its release waits for read().
    let_go_later_ |= button & held_;
  }
}

MouseStatus Pointer::read() {
  const MouseStatus status{held_, x_, y_};
  seen_ |= held_;
  held_ &= static_cast<std::uint16_t>(~let_go_later_);
  let_go_later_ = 0;
  return status;
}

void Pointer::place(std::int16_t x, std::int16_t y) {
  x_ = static_cast<std::int16_t>(std::clamp<int>(x, 0, kMaxX));
  y_ = static_cast<std::int16_t>(std::clamp<int>(y, 0, kMaxY));
}

void Pointer::reset() {
  place(kPointerResetX, kPointerResetY);
  held_ = 0;
  seen_ = 0;
  let_go_later_ = 0;
}

void Pointer::move_by_cells(int cols, int rows) {
  // Clamping as int first keeps a long jump from wrapping in 16 bits.
  place(static_cast<std::int16_t>(std::clamp(x_ + cols * kMouseUnitsPerCell, 0, kMaxX)),
        static_cast<std::int16_t>(std::clamp(y_ + rows * kMouseUnitsPerCell, 0, kMaxY)));
}

}  // namespace kib::pc
