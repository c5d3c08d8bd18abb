// SPDX-License-Identifier: MIT
// The key words a PC's BIOS gives for the keys a terminal can report.
#pragma once

#include <cstdint>

#include "console/keyboard.h"

namespace kib::pc {

// The cursor and editing keys, and the keypad's centre key.
enum class PadKey {
  kUp,
  kDown,
  kLeft,
  kRight,
  kHome,
  kEnd,
  kPgUp,
  kPgDn,
  kInsert,
  kDelete,
  kCentre
};

// Modifier bits as terminals number them (the parameter minus 1).
namespace modifier {
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;
}  // namespace modifier

// A byte 00h-7Fh as typed (a control code is Ctrl with a key): its ASCII code with the PC's
// scan code. 0Ah reads as Enter, since several terminals send it for the keypad's Enter; 00h
// (Ctrl-Space) reads as a space, never as the key word 0000h that Ctrl-Break gives.
KeyWord ascii_key(std::uint8_t byte);

// Alt with a key, as ESC followed by the key arrives: the PC's Alt key word, ASCII 0; 0 when
// the PC has none.
KeyWord alt_key(KeyWord key);

// A cursor or editing key with modifiers: Ctrl, else Alt, else the plain key (on the PC Shift
// leaves the cursor keys as they are). ASCII 0.
KeyWord pad_key(PadKey key, int modifiers);

// Function key 1-12 with modifiers: Ctrl, else Alt, else Shift, else plain. ASCII 0.
KeyWord function_key(int number, int modifiers);

// Shift-Tab.
inline constexpr KeyWord kBackTab = key_word(0x0F, 0);

}  // namespace kib::pc
