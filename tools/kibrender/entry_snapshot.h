// SPDX-License-Identifier: MIT
// A pack entry read whole by the thread that reads its pack, to be drawn by another thread:
// its bytes up to its SAUCE trailer (a Ctrl-Z ending them as text), what the trailer said, and
// whether it failed after them.
// Served as one file, under whatever name it is opened by; its own name is the entry's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/dosfile.h"

namespace kibrender {

class EntrySnapshot final : public kib::DosFiles {
 public:
  // The file `name` of `files` read whole, when it opens and has at most `most` bytes; null
  // otherwise (it is then drawn from `files` itself).
  static std::unique_ptr<EntrySnapshot> take(kib::DosFiles& files, const std::string& name,
                                             std::size_t most);

  std::size_t size() const { return bytes_.size(); }

  kib::DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;
  const kib::SauceInfo* sauce_of(std::uint16_t handle) const override;
  std::string_view name_of(std::uint16_t handle) const override;
  void read_past_text_end(std::uint16_t handle) override;
  kib::DosError close(std::uint16_t handle) override;
  kib::TransferArea& transfer_area() override { return transfer_area_; }
  kib::DosError find_first(const char*, std::uint16_t) override {
    return kib::dos_error::kNoMoreFiles;
  }
  kib::DosError find_next() override { return kib::dos_error::kNoMoreFiles; }

 protected:
  kib::DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                              std::uint16_t& got) override;

 private:
  static constexpr std::uint16_t kHandle = 5;
  EntrySnapshot() = default;
  // Offers the bytes from the reads' place to their end to the one-byte reads.
  void offer_rest(std::uint16_t handle);

  std::vector<std::uint8_t> bytes_;
  std::size_t text_end_ = 0;  // the first Ctrl-Z's place, or the bytes' end
  std::size_t end_ = 0;       // where the reads end: the text's end, or the bytes' end
  std::string name_;
  std::optional<kib::SauceInfo> sauce_;
  kib::DosError failure_ = kib::dos_error::kNone;  // what a read past the bytes answers
  bool open_ = false;
  std::size_t position_ = 0;
  kib::TransferArea transfer_area_;
};

}  // namespace kibrender
