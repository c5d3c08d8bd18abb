// SPDX-License-Identifier: MIT
// The BIOS keyboard buffer: 16 words in a ring, so 15 keys wait at most; a key that finds it
// full is lost, as on the PC.
#pragma once

#include <array>
#include <cstddef>

#include "console/keyboard.h"

namespace kib::pc {

class TypeAhead {
 public:
  static constexpr std::size_t kCapacity = 15;

  // False when the buffer was full and the key was lost.
  bool push(KeyWord key);
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == kCapacity; }
  KeyWord pop();

 private:
  std::array<KeyWord, kCapacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace kib::pc
