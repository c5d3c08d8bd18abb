// SPDX-License-Identifier: MIT
// A desktop's key presses as the PC's key words: the keys the window reports pressed, and the
// characters it reports typed. The windowing library's own names stay in the one file that
// speaks to it; here a key is one of the few the PC tells apart.
#pragma once

#include <cstdint>
#include <optional>

#include "console/keyboard.h"
#include "console/pc/pc_keys.h"

namespace kib::window {

// The keys a press reports that typing does not: the cursor block (grey keys) and the keypad,
// both by the PC's pad keys, and the keys without a character of their own.
enum class KeyName {
  kCharacter,  // a key of the main block, named by its unshifted ASCII character
  kPad,        // a cursor or editing key, or the keypad's centre
  kEnter,
  kEscape,
  kBackspace,
  kTab,
  kFunction,  // F1-F12, numbered
  kOther,     // a key the PC has no word for (a modifier on its own, media keys)
};

struct KeyPress {
  KeyName name = KeyName::kOther;
  char character = 0;                // for kCharacter: 'a', '1', '[', ... as typed without Shift
  pc::PadKey pad = pc::PadKey::kUp;  // for kPad
  int function = 0;                  // for kFunction: 1-12
  bool keypad = false;               // the key is on the numeric keypad
  bool num_lock = false;             // the keypad types digits
  int modifiers = 0;                 // pc::modifier bits: Shift, Alt, Ctrl
};

// What a press asks of the window itself rather than of the program.
enum class WindowCommand { kNone, kToggleFullScreen };

// F11, and Alt with Enter, toggle full screen.
WindowCommand window_command_of(const KeyPress& press);

// The key word a press gives, or none when the press types a character that arrives as text
// (a plain or shifted key of the main block) or the PC has no word for it. The cursor block's
// keys carry the grey keys' E0h, as the enhanced read keeps it; the keypad's give ASCII 0, or
// with Num Lock their digit; Ctrl and Alt with a letter or digit give the PC's words for them.
std::optional<KeyWord> key_word_of(const KeyPress& press);

// The key word of a character typed: ASCII as the PC's key for it, the glyphs of code page 437
// by their code; none for what the code page cannot show.
std::optional<KeyWord> typed_key_word(char32_t character);

}  // namespace kib::window
