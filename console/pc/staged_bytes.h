// SPDX-License-Identifier: MIT
// Bytes a file service has read ahead of its reader into a buffer of its own: a read request
// copies from them, and what is left is offered to the one-byte reads that follow.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace kib {

template <std::size_t Size>
class StagedBytes {
 public:
  static constexpr std::size_t kSize = Size;

  // The whole buffer, for a refill; what it held is then gone.
  std::uint8_t* data() { return bytes_.data(); }
  // The buffer now holds `count` fresh bytes, none taken yet.
  void refilled(std::size_t count) {
    next_ = 0;
    filled_ = count;
  }
  bool empty() const { return next_ == filled_; }

  // The one-byte reads took the bytes offered to them up to `stopped`.
  void resume_at(const std::uint8_t* stopped) {
    next_ = static_cast<std::size_t>(stopped - bytes_.data());
  }
  // Copies what is ready, as much as `count` leaves room for, to `buffer` after the `got`
  // bytes already there.
  void take(std::uint8_t* buffer, std::uint16_t count, std::uint16_t& got) {
    const std::size_t take = std::min<std::size_t>(count - got, filled_ - next_);
    std::memcpy(buffer + got, bytes_.data() + next_, take);
    next_ += take;
    got = static_cast<std::uint16_t>(got + take);
  }
  // The bytes not taken yet.
  std::span<const std::uint8_t> rest() const { return {bytes_.data() + next_, filled_ - next_}; }

  // Moves the bytes not taken yet to the buffer's start, so that more can follow them from
  // data() + rest().size(); appended() then says how many came.
  void keep_rest_at_start() {
    std::memmove(bytes_.data(), bytes_.data() + next_, filled_ - next_);
    filled_ -= next_;
    next_ = 0;
  }
  void appended(std::size_t count) { filled_ += count; }

 private:
  std::array<std::uint8_t, Size> bytes_;  // written by reads only: never cleared
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace kib
