// SPDX-License-Identifier: MIT
// The mouse driver (INT 33h 0, 2, 3, 4). Positions are in driver units, 8 per text cell.
#pragma once

#include <cstdint>

namespace kib {

inline constexpr int kMouseUnitsPerCell = 8;

namespace mouse_button {
inline constexpr std::uint16_t kLeft = 1;
inline constexpr std::uint16_t kRight = 2;
inline constexpr std::uint16_t kMiddle = 4;
}  // namespace mouse_button

struct MouseReset {
  bool installed;  // AX = FFFFh
  std::uint16_t buttons;
};

struct MouseStatus {
  std::uint16_t buttons;  // bit mask of the buttons held down
  std::int16_t x;
  std::int16_t y;
};

class Mouse {
 public:
  virtual ~Mouse() = default;
  virtual MouseReset reset() = 0;                                // 0
  virtual void hide_pointer() = 0;                               // 2
  virtual MouseStatus read_mouse() = 0;                          // 3
  virtual void set_pointer(std::int16_t x, std::int16_t y) = 0;  // 4
};

}  // namespace kib
