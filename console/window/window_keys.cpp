// SPDX-License-Identifier: MIT
#include "console/window/window_keys.h"

#include "console/pc/cp437.h"

namespace kib::window {
namespace {

// The digit or point a keypad key types with Num Lock, by the key its number shares.
std::optional<char> keypad_digit(pc::PadKey key) {
  switch (key) {
    case pc::PadKey::kInsert:
      return '0';
    case pc::PadKey::kEnd:
      return '1';
    case pc::PadKey::kDown:
      return '2';
    case pc::PadKey::kPgDn:
      return '3';
    case pc::PadKey::kLeft:
      return '4';
    case pc::PadKey::kCentre:
      return '5';
    case pc::PadKey::kRight:
      return '6';
    case pc::PadKey::kHome:
      return '7';
    case pc::PadKey::kUp:
      return '8';
    case pc::PadKey::kPgUp:
      return '9';
    case pc::PadKey::kDelete:
      return '.';
  }
  return std::nullopt;
}

bool has(const KeyPress& press, int modifier) {
  return (press.modifiers & modifier) != 0;
}

// A key of the cursor block or the keypad.
KeyWord pad_word(pc::PadKey key, const KeyPress& press) {
  const KeyWord word = pc::pad_key(key, press.modifiers);
  if (press.keypad) {
    const bool plain = !has(press, pc::modifier::kCtrl) && !has(press, pc::modifier::kAlt);
    if (plain && press.num_lock) {
      // The digit, with the scan code of the keypad key that types it.
      return key_word(scan_of(word), static_cast<std::uint8_t>(*keypad_digit(key)));
    }
    return word;
  }
  // Alt with a grey key gives ASCII 0 on the PC; plain and Ctrl keep the E0h prefix.
  if (has(press, pc::modifier::kAlt) && !has(press, pc::modifier::kCtrl)) return word;
  return key_word(scan_of(word), kGreyKeyPrefix);
}

std::optional<KeyWord> character_word(const KeyPress& press) {
  const char c = press.character;
  if (has(press, pc::modifier::kCtrl)) {
    if (c >= 'a' && c <= 'z') return pc::ascii_key(static_cast<std::uint8_t>(c - 'a' + 1));
    if (c == '[' || c == '\\' || c == ']')
      return pc::ascii_key(static_cast<std::uint8_t>(c - 0x40));
    return std::nullopt;
  }
  if (has(press, pc::modifier::kAlt)) {
    const KeyWord alt = pc::alt_key(pc::ascii_key(static_cast<std::uint8_t>(c)));
    if (alt != 0) return alt;
  }
  // Typed: the character arrives as text.
  return std::nullopt;
}

}  // namespace

WindowCommand window_command_of(const KeyPress& press) {
  if (press.name == KeyName::kFunction && press.function == 11 && press.modifiers == 0)
    return WindowCommand::kToggleFullScreen;
  if (press.name == KeyName::kEnter && has(press, pc::modifier::kAlt))
    return WindowCommand::kToggleFullScreen;
  return WindowCommand::kNone;
}

std::optional<KeyWord> key_word_of(const KeyPress& press) {
  switch (press.name) {
    case KeyName::kPad:
      return pad_word(press.pad, press);
    case KeyName::kCharacter:
      return character_word(press);
    case KeyName::kEnter:
      return keys::kEnter;
    case KeyName::kEscape:
      return keys::kEscape;
    case KeyName::kBackspace:
      return pc::ascii_key(0x08);
    case KeyName::kTab:
      return has(press, pc::modifier::kShift) ? pc::kBackTab : pc::ascii_key(0x09);
    case KeyName::kFunction:
      if (press.function < 1 || press.function > 12) return std::nullopt;
      return pc::function_key(press.function, press.modifiers);
    default:
      return std::nullopt;
  }
}

std::optional<KeyWord> typed_key_word(char32_t character) {
  const auto code = cp437_from_code_point(character);
  if (!code) return std::nullopt;
  if (*code < 0x80) return pc::ascii_key(*code);
  return key_word(0, *code);
}

}  // namespace kib::window
