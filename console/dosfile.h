// SPDX-License-Identifier: MIT
// The DOS file and directory-search services (INT 21h 3Dh, 3Eh, 3Fh, 2Fh, 4Eh, 4Fh).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "sauce/sauce.h"

namespace kib {

// A DOS error code; 0 is success.
using DosError = std::uint16_t;

namespace dos_error {
inline constexpr DosError kNone = 0;
inline constexpr DosError kInvalidFunction = 1;
inline constexpr DosError kFileNotFound = 2;
inline constexpr DosError kPathNotFound = 3;
inline constexpr DosError kTooManyOpenFiles = 4;
inline constexpr DosError kAccessDenied = 5;
inline constexpr DosError kInvalidHandle = 6;
inline constexpr DosError kMemoryBlocksDestroyed = 7;
inline constexpr DosError kInsufficientMemory = 8;
inline constexpr DosError kInvalidBlock = 9;
inline constexpr DosError kInvalidAccess = 12;
inline constexpr DosError kNoMoreFiles = 18;
inline constexpr DosError kReadFault = 30;
}  // namespace dos_error

namespace dos_attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolume = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
}  // namespace dos_attr

inline constexpr std::uint8_t kReadAccess = 0;

// The disk transfer area as find first / find next fill it.
struct TransferArea {
  std::array<std::uint8_t, 21> search_state{};  // private to the search
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t size = 0;
  std::array<char, 13> name{};  // NAME.EXT, NUL-terminated, at most 12 characters
};

// Puts `dos_name` in the transfer area's name field, NUL-padded, cut to 12 characters.
inline void put_transfer_name(TransferArea& area, std::string_view dos_name) {
  area.name.fill('\0');
  dos_name.copy(area.name.data(), std::min(dos_name.size(), area.name.size() - 1));
}

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // 3Dh: opens a NUL-terminated name; on success `handle` is set and 0 returned.
  virtual DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) = 0;

  // 3Fh: reads up to `count` bytes; `got` is 0 at end of file. A one-byte read is served from
  // the read-ahead that the file's service offers, when there is one, so that drawing a file
  // a byte at a time costs one short call per byte.
  DosError read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                std::uint16_t& got) {
    if (count == 1 && read_ahead(handle, *buffer)) {
      got = 1;
      return dos_error::kNone;
    }
    return read_uncached(handle, buffer, count, got);
  }

  // A one-byte read as far as the read-ahead serves it: false when it cannot, and read() must
  // be asked.
  bool read_ahead(std::uint16_t handle, std::uint8_t& byte) {
    if (handle != ahead_.handle || ahead_.next == ahead_.end) return false;
    byte = *ahead_.next++;
    return true;
  }

  // The bytes that the one-byte reads of `handle` will be served from next, to its very end;
  // empty when there are none. A loop may work through them itself and then say how many it
  // took (take_read_ahead): each counts as one one-byte read, as read_ahead would have.
  std::span<const std::uint8_t> read_ahead_span(std::uint16_t handle) const {
    if (handle != ahead_.handle) return {};
    return {ahead_.next, ahead_.end};
  }
  void take_read_ahead(std::size_t bytes) { ahead_.next += bytes; }

  // What the SAUCE trailer of the open file `handle` said, or null when it has none. The
  // file's reads end where its trailer begins.
  virtual const SauceInfo* sauce_of(std::uint16_t handle) const = 0;

  // The open file's own name, extension included, as its host or pack calls it (not the
  // short name it may be listed under); empty when `handle` is not open.
  virtual std::string_view name_of(std::uint16_t handle) const = 0;

  // From now on the reads of the open file `handle` go on past a Ctrl-Z, up to where its
  // trailer begins: its bytes are not text but a picture of cells, in which 1Ah is a glyph or
  // an attribute like any other. What was read before stays read.
  virtual void read_past_text_end(std::uint16_t handle) = 0;

  // 3Eh: releases the handle.
  virtual DosError close(std::uint16_t handle) = 0;

  // 2Fh: where search results arrive.
  virtual TransferArea& transfer_area() = 0;
  // 4Eh and 4Fh: one matching entry per call into the transfer area; kNoMoreFiles (carry)
  // when no more match.
  virtual DosError find_first(const char* mask, std::uint16_t attribute) = 0;
  virtual DosError find_next() = 0;

  // Read requests served so far, whatever they returned.
  std::uint64_t reads_served() const {
    return uncached_reads_ + static_cast<std::uint64_t>(ahead_.next - ahead_.begin);
  }

 protected:
  // A read that the read-ahead cannot serve. Implementations reclaim the read-ahead first and
  // count the request.
  virtual DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                                 std::uint16_t& got) = 0;

  // Offers the bytes [begin, end) of `handle`, next in the file, to the one-byte reads.
  void offer_read_ahead(std::uint16_t handle, const std::uint8_t* begin, const std::uint8_t* end) {
    drop_read_ahead();
    ahead_ = ReadAhead{handle, begin, begin, end};
  }
  // Takes the read-ahead back from `handle`: where the reads stopped in it, or null when it
  // was not that handle's.
  const std::uint8_t* reclaim_read_ahead(std::uint16_t handle) {
    if (handle != ahead_.handle) return nullptr;
    const std::uint8_t* stopped = ahead_.next;
    drop_read_ahead();
    return stopped;
  }
  void count_uncached_read() { ++uncached_reads_; }

 private:
  static constexpr std::uint16_t kNoHandle = 0xFFFF;
  struct ReadAhead {
    std::uint16_t handle = kNoHandle;
    const std::uint8_t* begin = nullptr;
    const std::uint8_t* next = nullptr;
    const std::uint8_t* end = nullptr;
  };
  void drop_read_ahead() {
    uncached_reads_ += static_cast<std::uint64_t>(ahead_.next - ahead_.begin);
    ahead_ = ReadAhead{};
  }

  ReadAhead ahead_;
  std::uint64_t uncached_reads_ = 0;  // and the one-byte reads of read-aheads given up
};

}  // namespace kib
