// SPDX-License-Identifier: MIT
// The bytes of one pack entry as the DOS reads take them: decompressed into a bounded buffer
// as they are asked for, ending where the entry's SAUCE trailer begins, or at a Ctrl-Z before.
//
// The trailer is found without reading the entry twice or whole: the last bytes that could
// belong to it (kSauceMaxTrailerSize) are held back until the entry's end is reached, and
// then looked at. Where the header gives the entry's size, only the bytes that near the end
// are held back; otherwise every byte waits until that many more have been decompressed.
// An entry of up to a megabyte is read whole when it is opened, so its trailer is known from
// the start; a larger one's once its end has been read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "console/archive/pack_reader.h"
#include "sauce/sauce.h"

namespace kib {

class EntryStream {
 public:
  // `reader` stands on the entry.
  EntryStream(std::unique_ptr<PackReader> reader, std::optional<std::uint64_t> declared_size);

  // The bytes that may be read now, next in the entry.
  std::span<const std::uint8_t> ready() const {
    return {buffer_.data() + next_, buffer_.data() + visible_end_};
  }
  // The reads took the ready bytes up to `stopped`.
  void take_until(const std::uint8_t* stopped) {
    next_ = static_cast<std::size_t>(stopped - buffer_.data());
  }
  // Decompresses more, once every ready byte has been taken. False when nothing more comes:
  // the entry has ended, or has failed.
  bool refill();
  // From now on a Ctrl-Z ends nothing: the entry's bytes go on to its trailer.
  void read_past_text_end();
  // The entry failed to decompress: every byte before the failure has been made ready.
  bool failed() const { return failed_; }
  // What the entry's trailer said, once the entry's end has been reached.
  const SauceInfo* sauce() const { return sauce_ ? &*sauce_ : nullptr; }
  // The reader, to go on to the headers after the entry; null once the entry has failed,
  // since a reader that failed may be unable to go on.
  std::unique_ptr<PackReader> give_back_reader();

 private:
  void fill_buffer(std::size_t up_to);
  void find_end();
  std::size_t held_back_from() const;
  void end_text_at_ctrl_z();

  std::unique_ptr<PackReader> reader_;
  std::optional<std::uint64_t> declared_size_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t base_ = 0;  // the entry's offset of buffer_[0]
  std::size_t filled_ = 0;
  std::size_t next_ = 0;
  std::size_t visible_end_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  bool text_ended_ = false;     // at a Ctrl-Z: nothing more is decompressed
  bool past_text_end_ = false;  // a Ctrl-Z ends nothing
  std::optional<SauceInfo> sauce_;
};

}  // namespace kib
