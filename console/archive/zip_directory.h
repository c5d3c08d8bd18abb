// SPDX-License-Identifier: MIT
// Where each entry of a ZIP is described in its central directory, so that one entry can be
// read without stepping over every local header before it.
//
// A ZIP reader that trusts the central directory (libarchive's, when it can seek) reads the
// entries that directory names, in the order of their local headers. Given the file followed
// by a tail made of the directory records of a run of entries and an end record naming only
// them, such a reader finds the run's first entry first, at its own place in the file, and
// goes on to the others of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kib {

class ZipDirectory {
 public:
  // Reads the directory of the ZIP open on `fd`, a file of `file_size` bytes; nothing when
  // the file ends in no end record, or in one this cannot use (several volumes, a directory
  // out of the file, or larger than kMostDirectoryBytes).
  static std::optional<ZipDirectory> read(int fd, std::uint64_t file_size);

  // The entries in the order of their local headers, one for each header offset.
  std::size_t entries() const { return records_.size(); }
  std::uint64_t file_size() const { return file_size_; }
  // The tail that makes entries `k` to `k + count - 1` (those of them there are) the only ones
  // of the file's central directory; nothing when a record cannot be read again.
  std::optional<std::vector<std::uint8_t>> tail_for(int fd, std::size_t k, std::size_t count) const;

  static constexpr std::uint64_t kMostDirectoryBytes = 64u * 1024 * 1024;

  // An entry whose compression method keeps its dictionary's size in the entry's own data.
  struct SizedInData {
    std::uint16_t method = 0;        // kLzmaMethod or kXzMethod
    std::uint64_t local_header = 0;  // where it lies in the file
    std::uint64_t compressed_size = 0;
  };
  static constexpr std::uint16_t kLzmaMethod = 14;
  static constexpr std::uint16_t kXzMethod = 95;
  const std::vector<SizedInData>& sized_in_data() const { return sized_in_data_; }

 private:
  struct Record {
    std::uint64_t local_header = 0;  // as the record gives it
    std::uint64_t at = 0;            // where the record lies in the file
    std::uint32_t size = 0;
  };
  std::vector<Record> records_;
  std::vector<SizedInData> sized_in_data_;
  std::uint64_t file_size_ = 0;
  // Bytes before the pack's own first byte (a self-extracting stub): the directory's offsets
  // count from there.
  std::uint64_t prefix_ = 0;
};

}  // namespace kib
