// SPDX-License-Identifier: MIT
#include <string>

#include "formats/attribute_sgr.h"
#include "formats/code_readers.h"

namespace kib {
namespace {

constexpr std::uint8_t kCtrlL = 0x0C;
constexpr std::uint8_t kCtrlV = 0x16;
constexpr std::uint8_t kCtrlY = 0x19;
constexpr std::uint8_t kClearedAttribute = 0x03;

}  // namespace

void AvatarReader::feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& ansi) {
  for (const std::uint8_t byte : bytes) take(byte, ansi);
}

void AvatarReader::finish([[maybe_unused]] std::vector<std::uint8_t>& ansi) {
  // Nothing is written; going back to text leaves the reader ready for another file.
  state_ = State::kText;
}

void AvatarReader::take(std::uint8_t byte, std::vector<std::uint8_t>& ansi) {
  switch (state_) {
    case State::kText:
      take_text(byte, ansi);
      return;
    case State::kCommand:
      take_command(byte, ansi);
      return;
    case State::kAttribute:
      // Whatever its value, the byte after ^V^A is the attribute, so a ^V or ^L here starts
      // nothing.
      append_attribute_sgr(byte, ansi);
      state_ = State::kText;
      return;
    case State::kRow:
      first_ = byte;
      state_ = State::kColumn;
      return;
    case State::kColumn:
      // Both bytes are written out as decimal numbers: row 5 and column 10 give ESC "[5;10H". The
      // row waits in first_ until now because the sequence needs both.
      append_csi((std::to_string(first_) + ";" + std::to_string(byte) + "H").c_str(), ansi);
      state_ = State::kText;
      return;
    case State::kRepeatGlyph:
      first_ = byte;
      state_ = State::kRepeatCount;
      return;
    case State::kRepeatCount:
      // The count comes second in the file, so this byte is the number of copies and first_ the
      // glyph. A count of 0 appends nothing. The glyph goes out as it is, without being read as a
      // code.
      ansi.insert(ansi.end(), byte, first_);
      state_ = State::kText;
      return;
  }
}

void AvatarReader::take_text(std::uint8_t byte, std::vector<std::uint8_t>& ansi) {
  switch (byte) {
    case kCtrlV:
      state_ = State::kCommand;
      return;
    case kCtrlY:
      state_ = State::kRepeatGlyph;
      return;
    case kCtrlL:
      // The attribute first, so that the page is cleared to it.
      append_attribute_sgr(kClearedAttribute, ansi);
      append_csi("2J", ansi);
      return;
    default:
      ansi.push_back(byte);
  }
}

void AvatarReader::take_command(std::uint8_t byte, std::vector<std::uint8_t>& ansi) {
  // Set before the switch because most commands end with this byte. Those that take arguments set
  // their own state after it, and the default case needs kText in place before it calls take_text.
  state_ = State::kText;
  switch (byte) {
    case 1:
      state_ = State::kAttribute;
      return;
    case 2:
      // No reset goes with it, so the colours stay. The next attribute sequence starts with a
      // reset and so ends the blink unless its own bit 7 is set.
      append_csi("5m", ansi);
      return;
    case 3:
      append_csi("A", ansi);
      return;
    case 4:
      append_csi("B", ansi);
      return;
    case 5:
      append_csi("D", ansi);
      return;
    case 6:
      append_csi("C", ansi);
      return;
    case 7:
      // The byte loop's erase-line ends the row it blanks; the cursor goes back to its place.
      append_csi("s", ansi);
      append_csi("K", ansi);
      append_csi("u", ansi);
      return;
    case 8:
      state_ = State::kRow;
      return;
    default:
      // No command of Avatar/0: the ^V is text, and the byte is read again as text.
      ansi.push_back(kCtrlV);
      // This may change the state again: in ^V^V^A the second ^V writes the first as text and
      // opens a new command, so ^A then waits for an attribute.
      take_text(byte, ansi);
  }
}

}  // namespace kib
