// SPDX-License-Identifier: MIT
#include "console/archive/archive_files.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "console/archive/entry_stream.h"
#include "console/pc/dos_time.h"

namespace kib {
namespace {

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
  return by_path != entries_.end() ? &*by_path : entry_with_dos_name(entries_, name);
}

DosError ArchiveFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  if (access != kReadAccess) return dos_error::kInvalidAccess;
  const PackEntry* entry = entry_named(name);
  if (entry == nullptr) return dos_error::kFileNotFound;
  if (files_.full()) return dos_error::kTooManyOpenFiles;
  std::unique_ptr<EntryStream> stream;
  if (const DosError error = open_entry(*entry, stream); error != dos_error::kNone) return error;
  handle = files_.add(std::move(stream));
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

const SauceInfo* ArchiveFiles::sauce_of(std::uint16_t handle) const {
  const EntryStream* stream = files_.find(handle);
  return stream != nullptr ? stream->sauce() : nullptr;
}

// What is ready is copied out, then offered as read-ahead to the one-byte reads that follow.
// A failure mid-entry reports a read fault once the bytes before it have been delivered.
DosError ArchiveFiles::read_uncached(std::uint16_t handle, std::uint8_t* buffer,
                                     std::uint16_t count, std::uint16_t& got) {
  got = 0;
  count_uncached_read();
  EntryStream* stream = files_.find(handle);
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
  if (files_.find(handle) == nullptr) return dos_error::kInvalidHandle;
  reclaim_read_ahead(handle);
  files_.remove(handle);
  return dos_error::kNone;
}

DosError ArchiveFiles::find_first(const char* mask, std::uint16_t) {
  return search_.first(mask, entries_, [this](const PackEntry& entry) { return deliver(entry); });
}

DosError ArchiveFiles::find_next() {
  return search_.next(entries_, [this](const PackEntry& entry) { return deliver(entry); });
}

bool ArchiveFiles::deliver(const PackEntry& entry) {
  TransferArea& area = transfer_area_;
  area.attribute = dos_attr::kReadOnly;
  const DosStamp stamp = dos_stamp(entry.modified);
  area.time = stamp.time;
  area.date = stamp.date;
  constexpr auto kMaxSize = std::numeric_limits<std::uint32_t>::max();
  area.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(entry.size.value_or(0), kMaxSize));
  put_transfer_name(area, entry.dos_name);
  return true;
}

}  // namespace kib
