// SPDX-License-Identifier: MIT
// Bytes from the terminal's keyboard and mouse, decoded into BIOS key words and mouse reports.
//
// Understands what xterm (normal and application cursor modes), VTE, kitty's legacy mode,
// rxvt-unicode, tmux, screen and the Linux console send: cursor and editing keys and function
// keys become extended keys with the PC's scan codes (ASCII 0), ordinary keys their ASCII code
// with the PC's scan code, text in UTF-8 the code page 437 character when there is one. A
// sequence it does not know is skipped whole; a sequence cut short by another ESC or a
// control byte is dropped. Time is the caller's: while `pending()` the bytes so far may begin a
// longer sequence, and when nothing more comes `flush()` decides (a lone ESC is the ESC key).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/keyboard.h"

namespace kib::terminal {

// An SGR (or X10) mouse report: the button code as the terminal sends it (low two bits: 0
// left, 1 middle, 2 right, 3 none; +4 Shift, +8 Meta, +16 Ctrl, +32 motion, +64 wheel), the
// cell counted from 1, and whether a button was let go.
struct MouseReport {
  std::uint16_t code = 0;
  std::uint16_t col = 0;
  std::uint16_t row = 0;
  bool release = false;
  bool operator==(const MouseReport&) const = default;
};

struct InputEvent {
  enum class Kind { kKey, kMouse };
  Kind kind = Kind::kKey;
  KeyWord key = 0;
  MouseReport mouse;
  bool operator==(const InputEvent&) const = default;
};

class InputDecoder {
 public:
  void feed(std::span<const std::uint8_t> bytes, std::vector<InputEvent>& out);
  bool pending() const { return state_ != State::kGround; }
  void flush(std::vector<InputEvent>& out);

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxFunction, kX10Mouse, kUtf8 };
  static constexpr std::size_t kMaxParameterBytes = 32;

  void feed_byte(std::uint8_t byte, std::vector<InputEvent>& out);
  void ground(std::uint8_t byte, std::vector<InputEvent>& out);
  void escape(std::uint8_t byte, std::vector<InputEvent>& out);
  void csi(std::uint8_t byte, std::vector<InputEvent>& out);
  void ss3(std::uint8_t byte, std::vector<InputEvent>& out);
  void linux_function(std::uint8_t byte, std::vector<InputEvent>& out);
  void x10_mouse(std::uint8_t byte, std::vector<InputEvent>& out);
  void utf8(std::uint8_t byte, std::vector<InputEvent>& out);
  // A byte that cannot continue the sequence: the sequence is dropped, the byte starts anew.
  void abandon(std::uint8_t byte, std::vector<InputEvent>& out);
  void begin_sequence(State state);
  void collect(std::uint8_t byte);

  State state_ = State::kGround;
  std::array<std::uint8_t, kMaxParameterBytes> parameters_{};
  std::size_t parameter_count_ = 0;
  bool overflowed_ = false;
  std::uint32_t code_point_ = 0;
  int continuation_left_ = 0;
};

}  // namespace kib::terminal
