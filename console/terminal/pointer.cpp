// SPDX-License-Identifier: MIT
#include "console/terminal/pointer.h"

#include <algorithm>

#include "console/screen.h"

namespace kib::terminal {
namespace {

constexpr int kMaxX = (kScreenCols - 1) * kMouseUnitsPerCell;
constexpr int kMaxY = (kScreenRows - 1) * kMouseUnitsPerCell;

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

void Pointer::apply(const MouseReport& report) {
  const CellPosition cell{report.col, report.row};
  if (last_cell_) move_by_cells(cell.col - last_cell_->col, cell.row - last_cell_->row);
  last_cell_ = cell;
  if (report.code & 32) return;  // motion: the buttons stay as they are
  // A release without a button (X10) lets go of every button.
  const std::uint16_t button = report.release && (report.code & 3) == 3
                                   ? static_cast<std::uint16_t>(held_)
                                   : button_of(report.code);
  if (button == 0) return;
  if (!report.release) {
    held_ |= button;
    seen_ &= static_cast<std::uint16_t>(~button);
    let_go_later_ &= static_cast<std::uint16_t>(~button);
  } else {
    held_ &= static_cast<std::uint16_t>(~(button & seen_));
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
  place(pc::kPointerResetX, pc::kPointerResetY);
  held_ = 0;
  seen_ = 0;
  let_go_later_ = 0;
}

void Pointer::move_by_cells(int cols, int rows) {
  place(static_cast<std::int16_t>(std::clamp(x_ + cols * kMouseUnitsPerCell, 0, kMaxX)),
        static_cast<std::int16_t>(std::clamp(y_ + rows * kMouseUnitsPerCell, 0, kMaxY)));
}

}  // namespace kib::terminal
