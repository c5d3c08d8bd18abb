// SPDX-License-Identifier: MIT
// The BIOS keyboard services (INT 16h) and the program's non-waiting key poll.
#pragma once

#include <cstdint>

namespace kib {

// A BIOS key word: scan code in the high byte, ASCII code in the low byte.
using KeyWord = std::uint16_t;

constexpr KeyWord key_word(std::uint8_t scan, std::uint8_t ascii) {
  return static_cast<KeyWord>(scan << 8 | ascii);
}
constexpr std::uint8_t ascii_of(KeyWord key) {
  return key & 0xFF;
}
constexpr std::uint8_t scan_of(KeyWord key) {
  return key >> 8;
}

// The ASCII code the enhanced services give the grey keys (the cursor block, Insert, Delete).
inline constexpr std::uint8_t kGreyKeyPrefix = 0xE0;

namespace scan {
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
}  // namespace scan

// Extended keys as the BIOS delivers them through the standard services (ASCII code 0).
namespace keys {
inline constexpr KeyWord kUp = key_word(scan::kUp, 0);
inline constexpr KeyWord kDown = key_word(scan::kDown, 0);
inline constexpr KeyWord kLeft = key_word(scan::kLeft, 0);
inline constexpr KeyWord kRight = key_word(scan::kRight, 0);
inline constexpr KeyWord kHome = key_word(scan::kHome, 0);
inline constexpr KeyWord kEnd = key_word(scan::kEnd, 0);
inline constexpr KeyWord kPgUp = key_word(scan::kPgUp, 0);
inline constexpr KeyWord kPgDn = key_word(scan::kPgDn, 0);
inline constexpr KeyWord kEnter = key_word(0x1C, 13);
inline constexpr KeyWord kEscape = key_word(0x01, 27);
inline constexpr KeyWord kCtrlC = key_word(0x2E, 3);
inline constexpr KeyWord kCtrlBreak = 0x0000;
}  // namespace keys

class Keyboard {
 public:
  virtual ~Keyboard() = default;

  // INT 16h 01h: whether a key is buffered; the key stays buffered. The program asks before
  // every byte it draws, so a keyboard that knows no key can come for a while says so once
  // (answer_no_key_for) and is not asked again until then.
  bool key_waiting() {
    if (quiet_polls_ > 0) {
      --quiet_polls_;
      return false;
    }
    return ask_key_waiting();
  }
  // How many further key-waiting questions are answered "no key" without asking, and without
  // any other effect; a loop may count them itself and then say how many it used.
  int quiet_polls() const { return quiet_polls_; }
  void use_quiet_polls(int polls) { quiet_polls_ -= polls; }
  // INT 16h 00h: waits for a key and removes it. Grey-key prefixes (ASCII E0h) read as 0.
  virtual KeyWord read_key() = 0;
  // INT 16h 05h: puts a key word into the buffer; true when the buffer was full (AL non-zero).
  virtual bool store_key(KeyWord key) = 0;
  // INT 16h 11h and 10h: as 01h and 00h, with the grey keys' E0h prefix kept.
  virtual bool enhanced_key_waiting() = 0;
  virtual KeyWord enhanced_read_key() = 0;

 protected:
  virtual bool ask_key_waiting() = 0;
  // The next `polls` key-waiting questions are answered "no key" without asking; 0 asks again
  // from the next one on.
  void answer_no_key_for(int polls) { quiet_polls_ = polls; }

 private:
  int quiet_polls_ = 0;
};

// A key text: empty (no key) or one character, the ASCII code or, for an extended key, the
// scan code.
struct KeyText {
  bool empty = true;
  std::uint8_t code = 0;

  bool holds(std::uint8_t c) const { return !empty && code == c; }
};

// Never waits: an empty text when no key is buffered, else the key is removed and becomes the
// text; `extended` tells an extended key (ASCII 0, the text holds its scan code).
inline void poll_key(Keyboard& keyboard, KeyText& text, bool& extended) {
  extended = false;
  if (!keyboard.key_waiting()) {
    text = KeyText{};
    return;
  }
  const KeyWord key = keyboard.read_key();
  extended = ascii_of(key) == 0;
  text = KeyText{false, extended ? scan_of(key) : ascii_of(key)};
}

}  // namespace kib
