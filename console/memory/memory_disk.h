// SPDX-License-Identifier: MIT
// Files and a directory that a test describes: names, attributes and contents in directory
// order, each file optionally failing after a number of bytes. A file ends where its SAUCE
// trailer begins, or at a Ctrl-Z before it, as on the host.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/dosfile.h"

namespace kib {

struct DescribedEntry {
  std::string name;  // the DOS name, NAME.EXT
  std::uint8_t attribute = 0;
  std::string content;
  // When set, reads past this many bytes fail with `read_error`.
  std::optional<std::size_t> fail_after;
  DosError read_error = dos_error::kReadFault;
};

class MemoryDisk final : public DosFiles {
 public:
  MemoryDisk() = default;
  explicit MemoryDisk(std::vector<DescribedEntry> entries) : entries_(std::move(entries)) {}

  void add(DescribedEntry entry) { entries_.push_back(std::move(entry)); }
  void add_file(std::string name, std::string content) {
    entries_.push_back(DescribedEntry{std::move(name), 0, std::move(content), {}, {}});
  }
  void remove(const std::string& name);

  DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;
  const SauceInfo* sauce_of(std::uint16_t handle) const override;
  std::string_view name_of(std::uint16_t handle) const override;
  void read_past_text_end(std::uint16_t handle) override;
  DosError close(std::uint16_t handle) override;
  TransferArea& transfer_area() override { return transfer_area_; }
  DosError find_first(const char* mask, std::uint16_t attribute) override;
  DosError find_next() override;

  // Files open now, for tests that check every viewing closes its file.
  int open_count() const;

 protected:
  DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                         std::uint16_t& got) override;

 private:
  struct OpenFile {
    std::string name;
    std::string content;
    std::size_t position = 0;
    std::size_t end = 0;        // where the picture ends: its first Ctrl-Z, or where its bytes end
    std::size_t bytes_end = 0;  // the trailer's start, or the content's end
    std::optional<std::size_t> fail_after;
    DosError read_error = dos_error::kNone;
    std::optional<SauceInfo> sauce;
  };
  struct Search {
    std::string pattern;
    std::uint16_t attribute = 0;
    std::size_t next = 0;
  };
  static constexpr std::uint16_t kFirstHandle = 5;
  const OpenFile* file_for(std::uint16_t handle) const;
  OpenFile* file_for(std::uint16_t handle) {
    return const_cast<OpenFile*>(std::as_const(*this).file_for(handle));
  }

  std::vector<DescribedEntry> entries_;
  std::vector<std::optional<OpenFile>> open_;
  TransferArea transfer_area_;
  Search search_;
};

}  // namespace kib
