// SPDX-License-Identifier: MIT
// The grammar of what follows ESC "[", as one place knows it: a control sequence of decimal
// parameters separated by ";" and then the command byte, or a private sequence, which performs
// nothing. Bytes are pushed in one at a time, as read_byte gives them, or as a span of bytes
// already at hand; either way the parameters land in EscapeState's slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ansi/escape.h"
#include "render/wrap16.h"

namespace kib {

// The byte after an ESC that opens a control sequence.
inline constexpr std::int16_t kControlSequenceOpener = '[';

// The byte between a control sequence's parameters.
inline constexpr std::int16_t kParamSeparator = ';';

// "<", "=", ">" or "?" right after the "[" opens a private sequence, such as ESC[?33h: its
// parameter and intermediate bytes run on to the first byte outside 20h-3Fh, which ends it.
constexpr bool opens_private_sequence(std::int16_t c) {
  return c >= 0x3C && c <= 0x3F;
}

// Digits and ";": the bytes that never end an ordinary sequence.
constexpr bool continues_parameters(std::int16_t c) {
  return (c >= '0' && c <= '9') || c == kParamSeparator;
}

// One control sequence, from the byte after its "[" to the byte that ends it. The caller has
// set EscParamCount to 0; the sequence counts its first parameter at once.
class ControlSequence {
 public:
  explicit ControlSequence(EscapeState& es) : es_(es) { next_parameter(); }

  // Takes one byte; true once the sequence has ended with it.
  bool push(std::uint8_t byte) {
    switch (part_) {
      case Part::kFirstByte:
        if (opens_private_sequence(byte)) {
          part_ = Part::kPrivate;
          return false;
        }
        part_ = Part::kParameters;
        return parameter_byte(byte);
      case Part::kParameters:
        return parameter_byte(byte);
      case Part::kPrivate:
        if (byte >= 0x20 && byte <= 0x3F) return false;
        part_ = Part::kEnded;
        return true;
      case Part::kEnded:
        break;
    }
    return true;
  }

  // Pushes the bytes in turn until the sequence ends: how many it took.
  std::size_t feed(std::span<const std::uint8_t> bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size()) {
      if (push(bytes[taken++])) break;
    }
    return taken;
  }

  bool ended() const { return part_ == Part::kEnded; }
  // An ordinary sequence ended by a command byte (which may name no command); a private one
  // performs nothing.
  bool has_command() const { return has_command_; }
  std::int16_t command() const { return command_; }

 private:
  enum class Part { kFirstByte, kParameters, kPrivate, kEnded };

  bool parameter_byte(std::uint8_t byte) {
    const unsigned digit = byte - 0x30u;
    if (digit < 10) {
      if (slot_ != nullptr) *slot_ = wrap16(std::int32_t{*slot_} * 10 + static_cast<int>(digit));
      return false;
    }
    if (byte == kParamSeparator) {
      next_parameter();
      return false;
    }
    command_ = byte;
    part_ = Part::kEnded;
    has_command_ = true;
    return true;
  }

  // The count goes on past the last slot, but a later parameter has none: its value is
  // dropped, also once the count has wrapped round.
  void next_parameter() {
    es_.EscParamCount = add16(es_.EscParamCount, 1);
    if (es_.EscParamCount < 1 || es_.EscParamCount > kEscParamSlots) past_last_slot_ = true;
    slot_ = past_last_slot_ ? nullptr : &es_.EscParams[es_.EscParamCount];
  }

  EscapeState& es_;
  Part part_ = Part::kFirstByte;
  std::int16_t* slot_ = nullptr;
  bool past_last_slot_ = false;
  bool has_command_ = false;
  std::int16_t command_ = 0;
};

}  // namespace kib
