// SPDX-License-Identifier: MIT
// The grammar of what follows an ESC, as one place knows it: after "[" a control sequence of
// decimal parameters separated by ";" and then the command byte, or a private sequence, which
// performs nothing; after "]" an operating-system string, such as a hyperlink. Bytes are pushed in
// one at a time, as read_byte gives them, or as a span of bytes already at hand; either way the
// parameters land in EscapeState's slots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "ansi/escape.h"
#include "render/wrap16.h"

namespace kib {

// The byte after an ESC that opens a control sequence, and the one that opens a string.
inline constexpr std::int16_t kControlSequenceOpener = '[';
inline constexpr std::int16_t kOsStringOpener = ']';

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
  explicit ControlSequence(EscapeState& es) : ControlSequence(es.EscParams, es.EscParamCount) {}
  // Into slots and a count of the caller's own, laid out as EscapeState's.
  ControlSequence(EscParamSlots& params, std::int16_t& count) : params_(params), count_(count) {
    count = add16(count, 1);
    slot_ = slot_of(count);
  }

  // Takes one byte; true once the sequence has ended with it.
  bool push(std::uint8_t byte) {
    feed({&byte, 1});
    return ended();
  }

  // Takes the bytes in turn until the sequence ends: how many it took. The state lives in
  // local variables while the bytes go by, so a whole sequence at hand is read in one go.
  std::size_t feed(std::span<const std::uint8_t> bytes) {
    const std::uint8_t* at = bytes.data();
    const std::uint8_t* const end = at + bytes.size();
    Part part = part_;
    if (part == Part::kFirstByte && at != end) {
      part = opens_private_sequence(*at) ? Part::kPrivate : Part::kParameters;
      if (part == Part::kPrivate) ++at;
    }
    if (part == Part::kParameters) at = take_parameters<true>(at, end, part);
    if (part == Part::kPrivate) at = take_private_bytes(at, end, part);
    part_ = part;
    return static_cast<std::size_t>(at - bytes.data());
  }

  // As feed, from the sequence's first byte, for bytes known to end it: some byte ahead is
  // neither a digit nor ";", and the first opens no private sequence. Nothing then looks for
  // the end of the bytes. Returns the byte after the sequence.
  // The sequence must be new, its count 1: the slots are taken in turn from the first, and
  // only a sequence of more parameters than slots goes on counting without them. Each value
  // that lands in a slot is also handed to `fold` as it is read, until the fold returns false.
  template <typename Fold>
  const std::uint8_t* feed_whole(const std::uint8_t* first, Fold& fold) {
    Part part = Part::kParameters;
    const std::uint8_t* const after = take_slotted_parameters(first, part, fold);
    part_ = part;
    return after;
  }

  bool ended() const { return part_ == Part::kEnded; }
  // An ordinary sequence ended by a command byte (which may name no command); a private one
  // performs nothing.
  bool has_command() const { return has_command_; }
  std::int16_t command() const { return command_; }

 private:
  enum class Part { kFirstByte, kParameters, kPrivate, kEnded };

  // The count goes on past the last slot, but a later parameter has none: its value is
  // dropped, also once the count has wrapped round (a missing slot stays missing).
  std::int16_t* slot_of(std::int16_t count) {
    return count < 1 || count > kEscParamSlots ? nullptr : &params_[count];
  }

  // The digits of a number from `at` on, to the first byte that is no digit or (kBounded) to
  // `end`.
  template <bool kBounded>
  static const std::uint8_t* take_digits(const std::uint8_t* at, const std::uint8_t* end,
                                         std::uint32_t& number) {
    std::uint32_t n = number;
    if constexpr (kBounded) {
      for (unsigned digit; at != end && (digit = *at - 0x30u) < 10; ++at) n = n * 10 + digit;
    } else {
      for (unsigned digit; (digit = *at - 0x30u) < 10; ++at) n = n * 10 + digit;
    }
    number = n;
    return at;
  }

  // Digits and separators up to the command byte, or (kBounded) to `end`. Each number is kept
  // in 32 bits and cut to 16 once: its low 16 bits come out as if every step had wrapped.
  template <bool kBounded>
  const std::uint8_t* take_parameters(const std::uint8_t* at, const std::uint8_t* end, Part& part) {
    const auto more = [&] { return !kBounded || at != end; };
    std::int16_t count = count_;
    std::int16_t* slot = slot_;
    // Only a number cut by the end of the bytes goes on from what its slot holds.
    std::uint32_t number = kBounded && slot != nullptr ? static_cast<std::uint16_t>(*slot) : 0;
    for (; more(); number = 0) {
      at = take_digits<kBounded>(at, end, number);
      if (slot != nullptr) *slot = wrap16(static_cast<std::int32_t>(number & 0xFFFF));
      if (!more()) break;
      const std::uint8_t byte = *at++;
      if (byte != kParamSeparator) {
        command_ = byte;
        has_command_ = true;
        part = Part::kEnded;
        break;
      }
      count = add16(count, 1);
      // Slots are taken in turn; once past the last, none is taken again.
      slot = slot != nullptr && count <= kEscParamSlots ? slot + 1 : nullptr;
    }
    count_ = count;
    slot_ = slot;
    return at;
  }

  // The digits and separators of a sequence known to end, while each parameter has a slot.
  // The fold takes the values until it says it has had enough; past the last slot,
  // take_parameters counts the rest.
  template <typename Fold>
  const std::uint8_t* take_slotted_parameters(const std::uint8_t* at, Part& part, Fold& fold) {
    SlottedRead read{at, &params_[1], *at - 0x30u};
    Slotted reached = take_slots<true>(read, fold);
    if (reached == Slotted::kFoldDone) reached = take_slots<false>(read, fold);
    if (reached == Slotted::kPastSlots) {
      count_ = add16(kEscParamSlots, 1);
      slot_ = nullptr;
      return take_parameters<false>(read.at, nullptr, part);
    }
    count_ = static_cast<std::int16_t>(read.slot - &params_[0]);
    slot_ = read.slot;
    command_ = static_cast<std::int16_t>(static_cast<std::uint8_t>(read.digit + 0x30u));
    has_command_ = true;
    part = Part::kEnded;
    return read.at;
  }

  // Where a read of slotted parameters stands: the slot of the parameter being read, and the
  // byte `digit` was made of (its value less "0"). Once the command byte is read, `digit` is
  // made of it and `at` is the byte after it; past the last slot, `at` is the byte after the
  // separator and `digit` is not read.
  struct SlottedRead {
    const std::uint8_t* at;
    std::int16_t* slot;
    unsigned digit;
  };
  enum class Slotted { kEnded, kPastSlots, kFoldDone };

  // Parameters into their slots, each also to `fold` (kFolding) until it returns false. The
  // byte after a number's digits is looked at once, as the digit it is not: ";" lies 11 past
  // "0". Stops at the command byte, past the last slot, or (kFolding) when the fold is done.
  template <bool kFolding, typename Fold>
  Slotted take_slots(SlottedRead& read, Fold& fold) {
    constexpr unsigned kSeparatorDigit = kParamSeparator - 0x30u;
    const std::uint8_t* at = read.at;
    std::int16_t* slot = read.slot;
    unsigned digit = read.digit;
    Slotted reached = Slotted::kEnded;
    for (;;) {
      std::uint32_t number = 0;
      for (; digit < 10; digit = *++at - 0x30u) number = number * 10 + digit;
      const std::int16_t value = wrap16(static_cast<std::int32_t>(number & 0xFFFF));
      *slot = value;
      bool fold_on = true;
      if constexpr (kFolding) fold_on = fold(value);
      ++at;
      if (digit != kSeparatorDigit) break;
      if (slot == &params_[kEscParamSlots]) {
        reached = Slotted::kPastSlots;
        break;
      }
      ++slot;
      digit = *at - 0x30u;
      if (!fold_on) {
        reached = Slotted::kFoldDone;
        break;
      }
    }
    read = {at, slot, digit};
    return reached;
  }

  // A private sequence's bytes, 20h-3Fh, and the byte after them that ends it.
  static const std::uint8_t* take_private_bytes(const std::uint8_t* at, const std::uint8_t* end,
                                                Part& part) {
    while (at != end) {
      const std::uint8_t byte = *at++;
      if (byte < 0x20 || byte > 0x3F) {
        part = Part::kEnded;
        break;
      }
    }
    return at;
  }

  EscParamSlots& params_;
  std::int16_t& count_;
  Part part_ = Part::kFirstByte;
  std::int16_t* slot_ = nullptr;
  bool has_command_ = false;
  std::int16_t command_ = 0;
};

// An operating-system string, from the byte after its "]" to BEL, or to ESC "\". Inside it an
// ESC and the byte after it go together: only "\" ends the string there.
class OsString {
 public:
  // Takes one byte; true once the string has ended with it.
  bool push(std::uint8_t byte) {
    if (after_escape_) {
      after_escape_ = false;
      ended_ = byte == kStringTerminatorEnd;
    } else if (byte == kEscapeByte) {
      after_escape_ = true;
    } else {
      ended_ = byte == kBell;
    }
    return ended_;
  }

  // Pushes the bytes in turn until the string ends: how many it took.
  std::size_t feed(std::span<const std::uint8_t> bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size()) {
      if (push(bytes[taken++])) break;
    }
    return taken;
  }

  bool ended() const { return ended_; }

 private:
  static constexpr std::uint8_t kBell = 0x07;
  static constexpr std::uint8_t kEscapeByte = 0x1B;
  static constexpr std::uint8_t kStringTerminatorEnd = '\\';
  bool after_escape_ = false;
  bool ended_ = false;
};

}  // namespace kib
