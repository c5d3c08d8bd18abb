// SPDX-License-Identifier: MIT
#include "tools/kibrender/dictionary_budget.h"

#include <algorithm>

namespace kibrender {

// Shares a fixed number of bytes among threads: take() blocks until its share fits, and the
// Lease's destructor returns it and wakes the waiters.
DictionaryBudget::Lease::~Lease() {
  if (budget_ != nullptr) budget_->give_back(bytes_);
}

DictionaryBudget::Lease DictionaryBudget::take(std::uint64_t bytes) {
  // Capped, since a larger request could never fit and would wait forever.
  bytes = std::min(bytes, capacity_);
  if (bytes == 0) return {nullptr, 0};
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return capacity_ - taken_ >= bytes; });
  taken_ += bytes;
  return {this, bytes};
}

void DictionaryBudget::give_back(std::uint64_t bytes) {
  {
    const std::lock_guard lock(mutex_);
    taken_ -= bytes;
  }
  room_.notify_all();
}

}  // namespace kibrender
