// SPDX-License-Identifier: MIT
#include "tools/kibrender/entry_snapshot.h"

#include <cstring>

#include "console/pc/text_end.h"

namespace kibrender {

namespace dos_error = kib::dos_error;

// Copies one file into memory and then serves it as the single file of a DosFiles of its own.
// take() gathers the bytes, the name, the SAUCE record and any failure, and finds where the text
// ends. open() starts the reads at byte 0 with the text's end as their limit, which
// read_past_text_end() moves to the last byte. What a read does not copy is offered to the
// one-byte reads, and the next read reclaims that offer first to learn how far they got.
std::unique_ptr<EntrySnapshot> EntrySnapshot::take(kib::DosFiles& files, const std::string& name,
                                                   std::size_t most) {
  std::uint16_t handle = 0;
  if (files.open(name.c_str(), kib::kReadAccess, handle) != dos_error::kNone) return nullptr;
  std::unique_ptr<EntrySnapshot> snapshot(new EntrySnapshot());
  snapshot->name_ = files.name_of(handle);
  files.read_past_text_end(handle);  // the Ctrl-Z is found here, for the reads to end at
  std::vector<std::uint8_t>& bytes = snapshot->bytes_;
  constexpr std::uint16_t kChunk = 32 * 1024;
  for (;;) {
    const std::size_t had = bytes.size();
    bytes.resize(had + kChunk);
    std::uint16_t got = 0;
    const kib::DosError error = files.read(handle, bytes.data() + had, kChunk, got);
    // Cut back to what arrived: with 32768 bytes held and 100 read, the size goes to 65536 and
    // then to 32868.
    bytes.resize(had + got);
    // Tested after each chunk, so a file that is too long is given up at most one chunk past the
    // limit.
    if (bytes.size() > most) break;
    if (got == 0) {
      snapshot->failure_ = error;
      // Copied before the close, as the record is looked up by the open handle.
      if (const kib::SauceInfo* sauce = files.sauce_of(handle)) snapshot->sauce_ = *sauce;
      files.close(handle);
      bytes.shrink_to_fit();
      snapshot->text_end_ = kib::bytes_before_text_end(bytes);
      return snapshot;
    }
  }
  files.close(handle);
  return nullptr;
}

kib::DosError EntrySnapshot::open(const char*, std::uint8_t access, std::uint16_t& handle) {
  if (access != kib::kReadAccess) return dos_error::kInvalidAccess;
  // There is one position and one limit, so a second open would disturb the first.
  if (open_) return dos_error::kTooManyOpenFiles;
  open_ = true;
  position_ = 0;
  end_ = text_end_;
  handle = kHandle;
  return dos_error::kNone;
}

const kib::SauceInfo* EntrySnapshot::sauce_of(std::uint16_t handle) const {
  return open_ && handle == kHandle && sauce_ ? &*sauce_ : nullptr;
}

std::string_view EntrySnapshot::name_of(std::uint16_t handle) const {
  return open_ && handle == kHandle ? std::string_view(name_) : std::string_view();
}

kib::DosError EntrySnapshot::close(std::uint16_t handle) {
  if (!open_ || handle != kHandle) return dos_error::kInvalidHandle;
  reclaim_read_ahead(handle);
  open_ = false;
  return dos_error::kNone;
}

// The bytes asked for are copied out, and the rest offered to the one-byte reads that follow.
kib::DosError EntrySnapshot::read_uncached(std::uint16_t handle, std::uint8_t* buffer,
                                           std::uint16_t count, std::uint16_t& got) {
  got = 0;
  count_uncached_read();
  if (!open_ || handle != kHandle) return dos_error::kInvalidHandle;
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) {
    // The one-byte reads move a pointer and not position_: stopped at data() + 120, they put the
    // next read at 120.
    position_ = static_cast<std::size_t>(stopped - bytes_.data());
  }
  // position_ never passes end_, so the difference cannot wrap; count has 16 bits, so the result
  // fits got.
  const std::size_t take = std::min<std::size_t>(count, end_ - position_);
  if (take != 0) std::memcpy(buffer, bytes_.data() + position_, take);
  position_ += take;
  got = static_cast<std::uint16_t>(take);
  offer_rest(handle);
  // A failure came after the bytes, so a text that ends before them ends without one.
  return got == 0 && end_ == bytes_.size() ? failure_ : dos_error::kNone;
}

void EntrySnapshot::read_past_text_end(std::uint16_t handle) {
  if (!open_ || handle != kHandle) return;
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) {
    position_ = static_cast<std::size_t>(stopped - bytes_.data());
  }
  end_ = bytes_.size();
  offer_rest(handle);
}

void EntrySnapshot::offer_rest(std::uint16_t handle) {
  if (position_ < end_) offer_read_ahead(handle, bytes_.data() + position_, bytes_.data() + end_);
}

}  // namespace kibrender
