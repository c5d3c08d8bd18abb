// SPDX-License-Identifier: MIT
// The dictionaries of the packs read at once, held together to the most that one pack may ask
// for: a pack whose headers declare a dictionary waits until the packs being read beside it
// leave room for it. However many workers there are, the decompressors then take no more
// memory together than the largest single one allowed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace kibrender {

class DictionaryBudget {
 public:
  // Room taken for one pack while it is read; given back when it goes.
  class Lease {
   public:
    Lease(DictionaryBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

   private:
    DictionaryBudget* budget_;  // null when nothing was taken
    std::uint64_t bytes_;
  };

  explicit DictionaryBudget(std::uint64_t capacity) : capacity_(capacity) {}

  // Waits until `bytes` (at most the capacity: a larger pack is refused by the pack service
  // before it takes any) fit beside the dictionaries taken, and takes them.
  Lease take(std::uint64_t bytes);

 private:
  void give_back(std::uint64_t bytes);

  std::mutex mutex_;
  std::condition_variable room_;
  std::uint64_t capacity_;
  std::uint64_t taken_ = 0;
};

}  // namespace kibrender
