// SPDX-License-Identifier: MIT
// Readers that turn the codes of PCBoard and Avatar/0 screens into the ANSI sequences they
// mean, so that the byte loop sees ANSI only. Each is a state fed a file's bytes in pieces of
// any size: the ANSI bytes it appends are the same however the file is cut.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kib {

// PCBoard: "@X" and two hex digits (upper case), the background's first, set the attribute;
// "@CLS@" clears the page. Every other byte passes through as it is.
class PcboardReader {
 public:
  void feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& ansi);
  // The end of the file: bytes held for a code that never ended pass through as they were.
  void finish(std::vector<std::uint8_t>& ansi);

 private:
  void take(std::uint8_t byte, std::vector<std::uint8_t>& ansi);
  void release_first_held(std::vector<std::uint8_t>& ansi);

  std::array<std::uint8_t, 5> held_{};  // the longest code: "@CLS@"
  std::size_t held_count_ = 0;
};

// Avatar/0 (FSC-0025): ^V^A attribute sets the colour, ^V^B blink; ^V^C, ^V^D, ^V^E and ^V^F
// move the cursor up, down, left and right; ^V^H row column places it (both from 1); ^V^G
// clears to the end of the line, the cursor staying; ^Y glyph count repeats the glyph; ^L
// clears the page and sets the attribute to 3 (cyan on black). Every other byte, ANSI
// sequences among them, passes through as it is.
class AvatarReader {
 public:
  void feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& ansi);
  // The end of the file: a command that never got its last byte is dropped, as the byte loop
  // drops an escape sequence cut short.
  void finish(std::vector<std::uint8_t>& ansi);

 private:
  enum class State { kText, kCommand, kAttribute, kRow, kColumn, kRepeatGlyph, kRepeatCount };

  void take(std::uint8_t byte, std::vector<std::uint8_t>& ansi);
  void take_text(std::uint8_t byte, std::vector<std::uint8_t>& ansi);
  void take_command(std::uint8_t byte, std::vector<std::uint8_t>& ansi);

  State state_ = State::kText;
  std::uint8_t first_ = 0;  // the row of a place, the glyph of a repeat
};

}  // namespace kib
