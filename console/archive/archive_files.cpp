// SPDX-License-Identifier: MIT
#include "console/archive/archive_files.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "console/archive/entry_stream.h"
#include "console/pc/dos_names.h"
#include "console/pc/dos_time.h"

namespace kib {
namespace {

// DOS hands out handles 0-4 to the standard devices; files start at 5.
constexpr std::uint16_t kFirstHandle = 5;
constexpr std::size_t kMaxOpenFiles = 15;

std::string upper_case(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_upper(c);
  return result;
}

// Steps over the pack's first `headers` headers, as the listing counted them.
bool skip_headers(PackReader& reader, std::size_t headers, PackHeader& header) {
  for (std::size_t k = 0; k < headers; ++k) {
    if (reader.next_header(header) == HeaderResult::kEnd) return false;
  }
  return true;
}

}  // namespace

ArchiveFiles::Opened ArchiveFiles::open_pack(const std::string& path) {
  PackReader::Opened opened = PackReader::open(path);
  if (opened.verdict != PackVerdict::kPack) return {opened.verdict, nullptr, opened.why};
  std::vector<PackEntry> entries = list_pack_entries(*opened.reader);
  if (entries.empty()) return {PackVerdict::kUnopenable, nullptr, "holds no file that can be read"};
  return {PackVerdict::kPack,
          std::unique_ptr<ArchiveFiles>(
              new ArchiveFiles(path, opened.reader->identity(), std::move(entries))),
          {}};
}

ArchiveFiles::ArchiveFiles(std::string path, FileIdentity identity, std::vector<PackEntry> entries)
    : path_(std::move(path)), identity_(identity), entries_(std::move(entries)) {}

ArchiveFiles::~ArchiveFiles() = default;

const PackEntry* ArchiveFiles::entry_named(std::string_view name) const {
  const auto by_path = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const PackEntry& entry) { return entry.path == name; });
  if (by_path != entries_.end()) return &*by_path;
  const std::string dos_name = upper_case(name);
  const auto by_dos_name =
      std::find_if(entries_.begin(), entries_.end(),
                   [&](const PackEntry& entry) { return entry.dos_name == dos_name; });
  return by_dos_name != entries_.end() ? &*by_dos_name : nullptr;
}

DosError ArchiveFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  if (access != kReadAccess) return dos_error::kInvalidAccess;
  const PackEntry* entry = entry_named(name);
  if (entry == nullptr) return dos_error::kFileNotFound;
  const auto free_slot = std::find(files_.begin(), files_.end(), nullptr);
  if (free_slot == files_.end() && files_.size() == kMaxOpenFiles) {
    return dos_error::kTooManyOpenFiles;
  }
  std::unique_ptr<EntryStream> stream;
  if (const DosError error = open_entry(*entry, stream); error != dos_error::kNone) return error;
  const std::size_t slot = static_cast<std::size_t>(free_slot - files_.begin());
  if (free_slot == files_.end()) {
    files_.push_back(std::move(stream));
  } else {
    *free_slot = std::move(stream);
  }
  handle = static_cast<std::uint16_t>(kFirstHandle + slot);
  return dos_error::kNone;
}

// Reads the pack again up to the entry; a pack changed since it was listed no longer has it.
DosError ArchiveFiles::open_entry(const PackEntry& entry,
                                  std::unique_ptr<EntryStream>& stream) const {
  PackReader::Opened opened = PackReader::open(path_, &identity_);
  if (opened.verdict != PackVerdict::kPack) return dos_error::kFileNotFound;
  PackHeader header;
  if (!skip_headers(*opened.reader, entry.header, header) ||
      opened.reader->next_header(header) != HeaderResult::kEntry || header.path != entry.path) {
    return dos_error::kFileNotFound;
  }
  stream = std::make_unique<EntryStream>(std::move(opened.reader), header.size);
  return dos_error::kNone;
}

EntryStream* ArchiveFiles::stream_for(std::uint16_t handle) const {
  if (handle < kFirstHandle) return nullptr;
  const std::size_t slot = handle - kFirstHandle;
  return slot < files_.size() ? files_[slot].get() : nullptr;
}

const SauceInfo* ArchiveFiles::sauce_of(std::uint16_t handle) const {
  const EntryStream* stream = stream_for(handle);
  return stream != nullptr ? stream->sauce() : nullptr;
}

// What is ready is copied out, then offered as read-ahead to the one-byte reads that follow.
// A failure mid-entry reports a read fault once the bytes before it have been delivered.
DosError ArchiveFiles::read_uncached(std::uint16_t handle, std::uint8_t* buffer,
                                     std::uint16_t count, std::uint16_t& got) {
  got = 0;
  count_uncached_read();
  EntryStream* stream = stream_for(handle);
  if (stream == nullptr) return dos_error::kInvalidHandle;
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) stream->take_until(stopped);
  while (got < count && (!stream->ready().empty() || stream->refill())) {
    const std::span<const std::uint8_t> ready = stream->ready();
    const std::size_t take = std::min<std::size_t>(count - got, ready.size());
    std::memcpy(buffer + got, ready.data(), take);
    stream->take_until(ready.data() + take);
    got = static_cast<std::uint16_t>(got + take);
  }
  if (stream->ready().empty()) stream->refill();
  const std::span<const std::uint8_t> ready = stream->ready();
  if (!ready.empty()) offer_read_ahead(handle, ready.data(), ready.data() + ready.size());
  return got == 0 && stream->failed() ? dos_error::kReadFault : dos_error::kNone;
}

DosError ArchiveFiles::close(std::uint16_t handle) {
  if (stream_for(handle) == nullptr) return dos_error::kInvalidHandle;
  reclaim_read_ahead(handle);
  files_[handle - kFirstHandle].reset();
  return dos_error::kNone;
}

DosError ArchiveFiles::find_first(const char* mask, std::uint16_t) {
  const MaskParts parts = split_mask(mask);
  searching_ = parts.directory.empty();
  if (!searching_) return dos_error::kPathNotFound;
  pattern_ = parts.pattern;
  next_ = 0;
  return find_next();
}

DosError ArchiveFiles::find_next() {
  while (searching_ && next_ < entries_.size()) {
    const PackEntry& entry = entries_[next_++];
    if (dos_mask_matches(entry.dos_name, pattern_)) {
      deliver(entry);
      return dos_error::kNone;
    }
  }
  return dos_error::kNoMoreFiles;
}

void ArchiveFiles::deliver(const PackEntry& entry) {
  TransferArea& area = transfer_area_;
  area.attribute = dos_attr::kReadOnly;
  const DosStamp stamp = dos_stamp(entry.modified);
  area.time = stamp.time;
  area.date = stamp.date;
  constexpr auto kMaxSize = std::numeric_limits<std::uint32_t>::max();
  area.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.size.value_or(0), kMaxSize));
  put_transfer_name(area, entry.dos_name);
}

}  // namespace kib
