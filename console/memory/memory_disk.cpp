// SPDX-License-Identifier: MIT
#include "console/memory/memory_disk.h"

#include <algorithm>
#include <cstring>

#include "console/pc/dos_names.h"
#include "console/pc/text_end.h"

namespace kib {
namespace {

// Compares without regard to case. Equal lengths are settled first, so both indexes stay in range.
bool same_name(const std::string& a, const char* b) {
  const std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

}  // namespace

// Drops every entry of that name, duplicates included. Files already open read on, as open() gave
// them their own copy of the content.
void MemoryDisk::remove(const std::string& name) {
  std::erase_if(entries_, [&](const DescribedEntry& e) { return same_name(e.name, name.c_str()); });
}

DosError MemoryDisk::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  if (access != kReadAccess) return dos_error::kInvalidAccess;
  const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                  [&](const DescribedEntry& e) { return same_name(e.name, name); });
  if (entry == entries_.end()) return dos_error::kFileNotFound;
  if (entry->attribute & (dos_attr::kDirectory | dos_attr::kVolume))
    return dos_error::kAccessDenied;
  // The first slot freed by close() is used again before the table grows. A handle is its slot's
  // index plus kFirstHandle, so slot 2 is handle 7.
  auto slot =
      std::find_if(open_.begin(), open_.end(), [](const auto& f) { return !f.has_value(); });
  if (slot == open_.end()) slot = open_.insert(open_.end(), std::nullopt);
  OpenFile& file = slot->emplace(OpenFile{});
  file.name = entry->name;
  file.content = entry->content;
  file.end = file.content.size();
  file.fail_after = entry->fail_after;
  file.read_error = entry->read_error;
  const auto* data = reinterpret_cast<const std::uint8_t*>(file.content.data());
  if (std::optional<SauceTrailer> trailer =
          find_sauce_trailer({data, file.content.size()}, file.content.size())) {
    file.end = static_cast<std::size_t>(trailer->start);
    file.sauce = std::move(trailer->info);
  }
  // Both limits are kept: with a trailer at 80 and a text end at 50, bytes_end is 80 and end is
  // 50, and read_past_text_end() can later raise end to 80.
  file.bytes_end = file.end;
  file.end = bytes_before_text_end({data, file.end});
  handle = static_cast<std::uint16_t>(kFirstHandle + (slot - open_.begin()));
  return dos_error::kNone;
}

// Null for a handle never given out or already closed. Below kFirstHandle the subtraction wraps to
// a huge slot, which the first test keeps from being used.
const MemoryDisk::OpenFile* MemoryDisk::file_for(std::uint16_t handle) const {
  const std::size_t slot = handle - kFirstHandle;
  if (handle < kFirstHandle || slot >= open_.size() || !open_[slot]) return nullptr;
  return &*open_[slot];
}

const SauceInfo* MemoryDisk::sauce_of(std::uint16_t handle) const {
  const OpenFile* file = file_for(handle);
  return file != nullptr && file->sauce ? &*file->sauce : nullptr;
}

std::string_view MemoryDisk::name_of(std::uint16_t handle) const {
  const OpenFile* file = file_for(handle);
  return file != nullptr ? std::string_view(file->name) : std::string_view();
}

int MemoryDisk::open_count() const {
  return static_cast<int>(
      std::count_if(open_.begin(), open_.end(), [](const auto& f) { return f.has_value(); }));
}

DosError MemoryDisk::read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                                   std::uint16_t& got) {
  got = 0;
  count_uncached_read();
  OpenFile* file = file_for(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  const auto* data = reinterpret_cast<const std::uint8_t*>(file->content.data());
  // Bytes offered as read-ahead may have been consumed without a call here, so the position is
  // first brought up to where that stopped.
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) {
    file->position = static_cast<std::size_t>(stopped - data);
  }
  const std::size_t readable =
      file->fail_after ? std::min(*file->fail_after, file->end) : file->end;
  // Bytes before the limit are still served, and only a read starting at it fails. With fail_after
  // 10 in a longer file and reads of 8, the results are 8 bytes, 2 bytes, then read_error. Without
  // a limit, a read at the end succeeds with got 0.
  if (file->fail_after && file->position >= *file->fail_after) return file->read_error;
  const std::size_t end = std::min(readable, file->position + count);
  std::memcpy(buffer, data + file->position, end - file->position);
  got = static_cast<std::uint16_t>(end - file->position);
  file->position = end;
  // The offer stops at the readable limit, so going further has to come back here and meet the
  // error or the end.
  if (file->position < readable) offer_read_ahead(handle, data + file->position, data + readable);
  return dos_error::kNone;
}

void MemoryDisk::read_past_text_end(std::uint16_t handle) {
  OpenFile* file = file_for(handle);
  if (file == nullptr) return;
  const auto* data = reinterpret_cast<const std::uint8_t*>(file->content.data());
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) {
    file->position = static_cast<std::size_t>(stopped - data);
  }
  // The position stays where it was; only the end moves. The earlier offer reached no further than
  // the old end, so a new one is made below.
  file->end = file->bytes_end;
  const std::size_t readable =
      file->fail_after ? std::min(*file->fail_after, file->end) : file->end;
  if (file->position < readable) offer_read_ahead(handle, data + file->position, data + readable);
}

DosError MemoryDisk::close(std::uint16_t handle) {
  if (file_for(handle) == nullptr) return dos_error::kInvalidHandle;
  // The read-ahead points into this file's content, so it is withdrawn before the reset destroys
  // that. The emptied slot stays in the table, leaving other handles valid.
  reclaim_read_ahead(handle);
  open_[handle - kFirstHandle].reset();
  return dos_error::kNone;
}

// There is one search at a time: starting another replaces the pattern, the attribute and the
// place reached.
DosError MemoryDisk::find_first(const char* mask, std::uint16_t attribute) {
  search_ = Search{split_mask(mask).pattern, attribute, 0};
  return find_next();
}

// Hidden, system and directory entries are found only when the search attribute asks for them.
DosError MemoryDisk::find_next() {
  constexpr std::uint8_t kSelectable = dos_attr::kHidden | dos_attr::kSystem | dos_attr::kDirectory;
  while (search_.next < entries_.size()) {
    // The place moves on before the tests, so the next call resumes after this entry whether it
    // matched or not.
    const DescribedEntry& entry = entries_[search_.next++];
    if ((entry.attribute & dos_attr::kVolume) != 0) continue;
    // Every selectable bit the entry has must be asked for: a hidden system file is skipped by a
    // search for hidden files alone.
    if ((entry.attribute & kSelectable & ~search_.attribute) != 0) continue;
    if (!dos_mask_matches(entry.name, search_.pattern)) continue;
    transfer_area_.attribute = entry.attribute;
    transfer_area_.size = static_cast<std::uint32_t>(entry.content.size());
    transfer_area_.name.fill('\0');
    // A long name is cut one short of the array, so the zero fill always leaves a terminator.
    for (std::size_t i = 0; i < entry.name.size() && i < transfer_area_.name.size() - 1; ++i) {
      transfer_area_.name[i] = entry.name[i];
    }
    return dos_error::kNone;
  }
  return dos_error::kNoMoreFiles;
}

}  // namespace kib
