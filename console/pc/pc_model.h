// SPDX-License-Identifier: MIT
// What the PC does one way, whichever console plays it: the standard keyboard read's view of
// the grey keys, the colour status port's retrace bit, the BIOS data bytes of a colour VGA at
// 80 x 25, where the mouse driver's reset puts the pointer, and the page a console starts with.
#pragma once

#include <cstdint>

#include "console/bios.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/screen.h"

namespace kib::pc {

// INT 16h 00h: a grey key's E0h prefix reads as 0, as on a keyboard without those keys.
constexpr KeyWord standard_key(KeyWord key) {
  return ascii_of(key) == kGreyKeyPrefix && scan_of(key) != 0 ? key_word(scan_of(key), 0) : key;
}

// The colour adapter's status port: the retrace bit comes and goes with every read, so a wait
// for either edge ends. Other ports read as FFh, as nothing answers there.
class StatusPort {
 public:
  std::uint8_t read(std::uint16_t port) {
    if (port != kColourStatusPort) return 0xFF;
    bits_ ^= kRetraceBit;
    return bits_;
  }

 private:
  std::uint8_t bits_ = 0;
};

// The byte at 0040:offset on a colour VGA in text mode with `columns` columns (80 x 25 unless
// a wide page is shown); 0 where the program reads nothing else.
std::uint8_t colour_vga_data_byte(std::uint16_t offset, int columns = kScreenCols);

// INT 33h 0 puts the pointer at the centre of the driver's 640 x 200 screen, on a cell's corner.
inline constexpr std::int16_t kPointerResetX = 320;
inline constexpr std::int16_t kPointerResetY = 96;
inline constexpr MouseStatus kMouseAfterReset{0, kPointerResetX, kPointerResetY};

// The page at power-on: every cell a space in the normal attribute.
void fill_blank_page(PageView page);

}  // namespace kib::pc
