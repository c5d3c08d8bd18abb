// SPDX-License-Identifier: MIT
#include "console/pc/type_ahead.h"

namespace kib::pc {

bool TypeAhead::push(KeyWord key) {
  if (full()) return false;
  keys_[(head_ + count_) % kCapacity] = key;
  ++count_;
  return true;
}

// Call only when empty() is false: count_ is unsigned and would wrap below zero on an empty ring.
KeyWord TypeAhead::pop() {
  const KeyWord key = keys_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace kib::pc
