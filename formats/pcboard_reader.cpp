// SPDX-License-Identifier: MIT
#include <optional>
#include <string_view>

#include "formats/attribute_sgr.h"
#include "formats/code_readers.h"

namespace kib {
namespace {

constexpr std::string_view kClearCode = "@CLS@";

enum class Match { kNone, kPrefix, kColour, kClear };

// Lower-case digits are refused, so "@X1f" stays text.
std::optional<std::uint8_t> hex_digit(std::uint8_t byte) {
  if (byte >= '0' && byte <= '9') return static_cast<std::uint8_t>(byte - '0');
  if (byte >= 'A' && byte <= 'F') return static_cast<std::uint8_t>(byte - 'A' + 10);
  return std::nullopt;
}

// match_code has already checked "@X", so the digits start at index 2. "@X" and "@X1" are
// prefixes, "@X1F" is a whole code, and "@XG" is none as soon as the G arrives.
Match match_colour(std::span<const std::uint8_t> held) {
  for (std::size_t i = 2; i < held.size(); ++i) {
    if (!hex_digit(held[i])) return Match::kNone;
  }
  return held.size() == 4 ? Match::kColour : Match::kPrefix;
}

// The index stays inside kClearCode because take() empties the held bytes at a full match and
// releases them at the first mismatch, so no more than five are ever compared.
Match match_clear(std::span<const std::uint8_t> held) {
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (held[i] != static_cast<std::uint8_t>(kClearCode[i])) return Match::kNone;
  }
  return held.size() == kClearCode.size() ? Match::kClear : Match::kPrefix;
}

// How the bytes held since an "@" stand: a whole code, the start of one, or no code.
Match match_code(std::span<const std::uint8_t> held) {
  if (held.size() < 2) return Match::kPrefix;
  if (held[1] == 'X') return match_colour(held);
  return match_clear(held);
}

}  // namespace

void PcboardReader::feed(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& ansi) {
  for (const std::uint8_t byte : bytes) take(byte, ansi);
}

void PcboardReader::finish(std::vector<std::uint8_t>& ansi) {
  // Outside a code the count is 0 and nothing is appended. A prefix still held has no second "@"
  // in it, so it can go out whole without being read again.
  ansi.insert(ansi.end(), held_.begin(), held_.begin() + held_count_);
  held_count_ = 0;
}

void PcboardReader::take(std::uint8_t byte, std::vector<std::uint8_t>& ansi) {
  // Only an "@" starts holding; once one is held, every byte goes through the matching below.
  if (held_count_ == 0 && byte != '@') {
    ansi.push_back(byte);
    return;
  }
  held_[held_count_++] = byte;
  const std::span<const std::uint8_t> held(held_.data(), held_count_);
  switch (match_code(held)) {
    case Match::kPrefix:
      return;
    case Match::kColour:
      // kColour is returned only after both digits have been checked, so both optionals hold a
      // value. "@X1F" gives 1 << 4 | 15 = 0x1F.
      append_attribute_sgr(
          static_cast<std::uint8_t>(*hex_digit(held[2]) << 4 | *hex_digit(held[3])), ansi);
      held_count_ = 0;
      return;
    case Match::kClear:
      append_csi("2J", ansi);
      held_count_ = 0;
      return;
    case Match::kNone:
      release_first_held(ansi);
      return;
  }
}

// The "@" held is text after all; the bytes after it are read again, since one of them may
// start a code.
void PcboardReader::release_first_held(std::vector<std::uint8_t>& ansi) {
  ansi.push_back(held_[0]);
  // A copy, because take() writes to held_ while the loop is still reading the old bytes. The
  // count is zeroed first for the same reason: take() stores at that index. For "@C@X1F" the
  // second "@" fails the match, "@C" goes out as text, and that "@" is held again to start the
  // colour code.
  const std::array<std::uint8_t, 5> rest = held_;
  const std::size_t rest_count = held_count_;
  held_count_ = 0;
  for (std::size_t i = 1; i < rest_count; ++i) take(rest[i], ansi);
}

}  // namespace kib
