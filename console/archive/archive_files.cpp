// SPDX-License-Identifier: MIT
#include "console/archive/archive_files.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "console/archive/entry_stream.h"
#include "console/pc/dos_time.h"

namespace kib {
namespace {

// Headers a kept reader steps over before reaching an entry through the central directory is
// cheaper, in a ZIP.
constexpr std::size_t kMostHeadersStepped = 64;

// Steps over `headers` headers, then reads the one that must be the entry's.
bool lands_on(PackReader& reader, std::size_t headers, const PackEntry& entry, PackHeader& header) {
  for (std::size_t k = 0; k < headers; ++k) {
    if (reader.next_header(header) == HeaderResult::kEnd) return false;
  }
  return reader.next_header(header) == HeaderResult::kEntry && header.path == entry.path &&
         header.size == entry.size;
}

}  // namespace

struct ArchiveFiles::OpenEntry {
  EntryStream stream;
  std::size_t next_header;  // the header after the entry's
  std::string name;         // the entry's base name
};

ArchiveFiles::Opened ArchiveFiles::open_pack(const std::string& path) {
  PackReader::Opened opened = PackReader::open(path);
  if (opened.verdict != PackVerdict::kPack) return {opened.verdict, nullptr, opened.why};
  std::vector<PackEntry> entries = list_pack_entries(*opened.reader);
  if (entries.empty()) return {PackVerdict::kUnopenable, nullptr, "holds no file that can be read"};
  return {PackVerdict::kPack,
          std::unique_ptr<ArchiveFiles>(new ArchiveFiles(
              path, opened.reader->identity(), std::move(entries), opened.reader->zip_directory())),
          {}};
}

ArchiveFiles::ArchiveFiles(std::string path, FileIdentity identity, std::vector<PackEntry> entries,
                           std::optional<ZipDirectory> zip_directory)
    : path_(std::move(path)),
      identity_(identity),
      entries_(std::move(entries)),
      zip_directory_(std::move(zip_directory)) {}

ArchiveFiles::~ArchiveFiles() = default;

// The listing is in the byte order of the paths, so a path is looked up by halves.
const PackEntry* ArchiveFiles::entry_named(std::string_view name) const {
  const auto by_path = std::lower_bound(
      entries_.begin(), entries_.end(), name,
      [](const PackEntry& entry, std::string_view path) { return entry.path < path; });
  return by_path != entries_.end() && by_path->path == name ? &*by_path
                                                            : entry_with_dos_name(entries_, name);
}

DosError ArchiveFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  if (access != kReadAccess) return dos_error::kInvalidAccess;
  const PackEntry* entry = entry_named(name);
  if (entry == nullptr) return dos_error::kFileNotFound;
  if (files_.full()) return dos_error::kTooManyOpenFiles;
  PackHeader header;
  std::unique_ptr<PackReader> reader = reader_on(*entry, header);
  if (!reader) return dos_error::kFileNotFound;
  handle = files_.add(std::make_unique<OpenEntry>(
      OpenEntry{EntryStream(std::move(reader), header.size), entry->header + 1,
                std::string(base_name(entry->path))}));
  return dos_error::kNone;
}

// A reader on the entry's header: the kept one when the entry lies not far on from it, else
// one through a ZIP's central directory, else one that reads the pack from its start. A pack
// changed since it was listed no longer has the entry.
std::unique_ptr<PackReader> ArchiveFiles::reader_on(const PackEntry& entry, PackHeader& header) {
  if (parked_ && parked_next_ <= entry.header &&
      (!zip_directory_ || entry.header - parked_next_ <= kMostHeadersStepped)) {
    std::unique_ptr<PackReader> reader = std::move(parked_);
    if (lands_on(*reader, entry.header - parked_next_, entry, header)) return reader;
  }
  parked_.reset();  // its decompressor's memory goes before another reader's is taken
  if (zip_directory_) {
    ++readers_opened_;
    PackReader::Opened opened = PackReader::open(path_, &identity_, &*zip_directory_, entry.header);
    if (opened.reader && lands_on(*opened.reader, 0, entry, header))
      return std::move(opened.reader);
  }
  ++passes_from_start_;
  ++readers_opened_;
  PackReader::Opened opened = PackReader::open(path_, &identity_);
  if (opened.reader && lands_on(*opened.reader, entry.header, entry, header)) {
    return std::move(opened.reader);
  }
  return nullptr;
}

const SauceInfo* ArchiveFiles::sauce_of(std::uint16_t handle) const {
  const OpenEntry* open = files_.find(handle);
  return open != nullptr ? open->stream.sauce() : nullptr;
}

std::string_view ArchiveFiles::name_of(std::uint16_t handle) const {
  const OpenEntry* open = files_.find(handle);
  return open != nullptr ? std::string_view(open->name) : std::string_view();
}

// What is ready is copied out, then offered as read-ahead to the one-byte reads that follow.
// A failure mid-entry reports a read fault once the bytes before it have been delivered.
DosError ArchiveFiles::read_uncached(std::uint16_t handle, std::uint8_t* buffer,
                                     std::uint16_t count, std::uint16_t& got) {
  got = 0;
  count_uncached_read();
  OpenEntry* open = files_.find(handle);
  if (open == nullptr) return dos_error::kInvalidHandle;
  EntryStream* stream = &open->stream;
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

void ArchiveFiles::read_past_text_end(std::uint16_t handle) {
  OpenEntry* open = files_.find(handle);
  if (open == nullptr) return;
  EntryStream& stream = open->stream;
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) stream.take_until(stopped);
  stream.read_past_text_end();
  const std::span<const std::uint8_t> ready = stream.ready();
  if (!ready.empty()) offer_read_ahead(handle, ready.data(), ready.data() + ready.size());
}

// The entry's reader is kept for the entries after it, in place of the one kept before.
DosError ArchiveFiles::close(std::uint16_t handle) {
  OpenEntry* open = files_.find(handle);
  if (open == nullptr) return dos_error::kInvalidHandle;
  reclaim_read_ahead(handle);
  if (std::unique_ptr<PackReader> reader = open->stream.give_back_reader()) {
    parked_ = std::move(reader);
    parked_next_ = open->next_header;
  }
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
