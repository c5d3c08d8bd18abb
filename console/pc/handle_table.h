// SPDX-License-Identifier: MIT
// The files a DOS file service has open, by handle. DOS hands out handles 0-4 to the standard
// devices, so files get 5 onwards, at most kMaxOpen at once; a new file takes the lowest free
// handle, so a closed file's handle is the next one given out.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kib {

template <typename File>
class HandleTable {
 public:
  static constexpr std::uint16_t kFirstHandle = 5;
  static constexpr std::size_t kMaxOpen = 15;

  // Whether every handle is taken: a service says so before it opens anything.
  bool full() const {
    return files_.size() == kMaxOpen &&
           std::find(files_.begin(), files_.end(), nullptr) == files_.end();
  }

  // Keeps `file` under the lowest free handle, which it returns; the table is not full().
  std::uint16_t add(std::unique_ptr<File> file) {
    const auto slot = std::find(files_.begin(), files_.end(), nullptr);
    const auto index = static_cast<std::size_t>(slot - files_.begin());
    if (slot == files_.end()) {
      files_.push_back(std::move(file));
    } else {
      *slot = std::move(file);
    }
    return static_cast<std::uint16_t>(kFirstHandle + index);
  }

  // The file open under `handle`, or null.
  File* find(std::uint16_t handle) const {
    if (handle < kFirstHandle) return nullptr;
    const std::size_t slot = handle - kFirstHandle;
    return slot < files_.size() ? files_[slot].get() : nullptr;
  }

  // Frees `handle`, which find() knows.
  void remove(std::uint16_t handle) { files_[handle - kFirstHandle].reset(); }

 private:
  std::vector<std::unique_ptr<File>> files_;
};

}  // namespace kib
