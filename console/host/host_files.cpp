// SPDX-License-Identifier: MIT
#include "console/host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <span>

#include "console/host/directory_listing.h"
#include "console/host/dos_path.h"
#include "console/pc/dos_names.h"
#include "console/pc/dos_time.h"
#include "console/pc/staged_bytes.h"
#include "console/pc/text_end.h"
#include "sauce/sauce.h"

namespace kib {
namespace {

constexpr std::size_t kReadAhead = 64 * 1024;
constexpr std::size_t kDotEntries = 2;
constexpr std::uint8_t kSelectable = dos_attr::kHidden | dos_attr::kSystem | dos_attr::kDirectory;
static_assert(kReadAhead >= kSauceMaxTrailerSize, "the trailer is read into the read-ahead");
static_assert(sizeof(off_t) >= 8, "files of any size are read with 64-bit offsets");

DosError dos_error_for(int error) {
  switch (error) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    default:
      return dos_error::kAccessDenied;
  }
}

bool is_regular(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_dot_or_dot_dot(std::string_view name) {
  return name == "." || name == "..";
}

// `host_directory` is "" for the current directory, or ends in "/".
UniqueFd open_directory(const std::string& host_directory) {
  const char* path = host_directory.empty() ? "." : host_directory.c_str();
  return UniqueFd(::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

// A buffered read-ahead over one descriptor: how the host serves one-byte reads cheaply.
struct HostFiles::OpenFile {
  UniqueFd fd;
  StagedBytes<kReadAhead> ahead;
  // Bytes the descriptor may still give before the picture ends: up to the trailer's first
  // byte when the file has one, else without limit.
  std::uint64_t unread = std::numeric_limits<std::uint64_t>::max();
  // Once a Ctrl-Z has ended the text: how many bytes the chunk it is in holds (they stay in the
  // buffer, which nothing refills after the end), and what the descriptor could still give.
  struct TextEnd {
    std::size_t chunk_bytes;
    std::uint64_t unread;
  };
  std::optional<TextEnd> text_end;
  bool past_text_end = false;  // a Ctrl-Z ends nothing
  std::optional<SauceInfo> sauce;
  std::string name;  // the host path's last part
};

namespace {

// Reads `count` bytes at `offset` into `out`; false on a failure or a short file.
bool read_at(int fd, std::uint64_t offset, std::uint8_t* out, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::pread(fd, out, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    out += n;
    offset += static_cast<std::uint64_t>(n);
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Looks for the trailer in the file's last bytes, read into its (still empty) read-ahead. A
// file whose end cannot be read is taken to have none.
void HostFiles::find_trailer(OpenFile& file, std::uint64_t size) {
  const std::size_t tail =
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kSauceMaxTrailerSize));
  if (!read_at(file.fd.get(), size - tail, file.ahead.data(), tail)) return;
  std::optional<SauceTrailer> trailer = find_sauce_trailer({file.ahead.data(), tail}, size);
  if (!trailer) return;
  file.unread = trailer->start;
  file.sauce = std::move(trailer->info);
}

HostFiles::HostFiles() = default;
HostFiles::~HostFiles() = default;

DosError HostFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  if (access != kReadAccess) return dos_error::kInvalidAccess;
  std::string host_path;
  if (const DosError error = resolve_file(name, host_path); error != dos_error::kNone) {
    return error;
  }
  return open_regular(host_path, handle);
}

DosError HostFiles::resolve_file(std::string_view name, std::string& host_path) {
  host_path = name;
  if (name.empty()) return dos_error::kFileNotFound;
  if (is_regular(host_path)) return dos_error::kNone;
  const DosPath path = parse_dos_path(name);
  if (path.has_drive) return dos_error::kPathNotFound;
  std::string directory;
  if (const DosError error = resolve_directories(path, directory); error != dos_error::kNone) {
    return error;
  }
  if (path.last.empty()) return dos_error::kFileNotFound;
  host_path = directory + host_name_in(directory, path.last);
  return dos_error::kNone;
}

DosError HostFiles::resolve_directories(const DosPath& path, std::string& host_directory) {
  host_directory.assign(path.from_root ? 1 : 0, '/');
  for (const std::string& part : path.directories) {
    std::string name = part;
    if (!is_dot_or_dot_dot(part) && !is_directory(host_directory + part)) {
      name = host_name_in(host_directory, part);
    }
    if (!is_directory(host_directory + name)) return dos_error::kPathNotFound;
    host_directory.append(name).append(1, '/');
  }
  return dos_error::kNone;
}

// The host name that `name` stands for in the directory: an entry's exact host name, else an
// entry's DOS name in either case, else `name` itself (which then meets the host's own verdict).
std::string HostFiles::host_name_in(const std::string& host_directory, const std::string& name) {
  const std::shared_ptr<const DirectoryListing> listing = listing_of(host_directory);
  if (!listing) return name;
  if (listing->with_host_name(name) != nullptr) return name;
  const ListedEntry* entry = listing->with_dos_name(name);
  return entry != nullptr ? entry->host_name : name;
}

// The last search's listing when it is of this directory, so that names keep the meaning they
// had in the list the user chose from; otherwise the directory as it is now.
std::shared_ptr<const DirectoryListing> HostFiles::listing_of(const std::string& host_directory) {
  const UniqueFd directory = open_directory(host_directory);
  if (!directory.valid()) return nullptr;
  if (search_.listing && search_.listing->lists(directory.get())) return search_.listing;
  return current_listing(directory.get());
}

std::shared_ptr<const DirectoryListing> HostFiles::current_listing(int directory_fd) {
  if (last_read_ && last_read_->still_current(directory_fd)) return last_read_;
  std::shared_ptr<const DirectoryListing> listing = DirectoryListing::read(directory_fd);
  if (listing) last_read_ = listing;
  return listing;
}

DosError HostFiles::open_host_path(const std::string& host_path, std::uint8_t access,
                                   std::uint16_t& handle) {
  if (access != kReadAccess) return dos_error::kInvalidAccess;
  return open_regular(host_path, handle);
}

DosError HostFiles::open_regular(const std::string& host_path, std::uint16_t& handle) {
  // Looked at before it is opened, so that a device or FIFO is not even opened; looked at
  // again once open, in case the name changed hands in between. Non-blocking either way.
  struct stat st {};
  if (::stat(host_path.c_str(), &st) != 0) return dos_error_for(errno);
  if (!S_ISREG(st.st_mode)) return dos_error::kAccessDenied;
  if (files_.full()) return dos_error::kTooManyOpenFiles;
  UniqueFd fd(::open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return dos_error_for(errno);
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return dos_error::kAccessDenied;
  auto file = std::make_unique_for_overwrite<OpenFile>();
  file->fd = std::move(fd);
  file->name = host_path.substr(host_path.find_last_of('/') + 1);
  find_trailer(*file, static_cast<std::uint64_t>(st.st_size));
  handle = files_.add(std::move(file));
  return dos_error::kNone;
}

const SauceInfo* HostFiles::sauce_of(std::uint16_t handle) const {
  const OpenFile* file = files_.find(handle);
  return file != nullptr && file->sauce ? &*file->sauce : nullptr;
}

std::string_view HostFiles::name_of(std::uint16_t handle) const {
  const OpenFile* file = files_.find(handle);
  return file != nullptr ? std::string_view(file->name) : std::string_view();
}

// A file that shrinks under the reader simply ends sooner; a failing read reports a read
// fault once the bytes already read have been delivered. What is left in the buffer is
// offered as read-ahead to the one-byte reads that follow.
DosError HostFiles::read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                                  std::uint16_t& got) {
  got = 0;
  count_uncached_read();
  OpenFile* file = files_.find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) file->ahead.resume_at(stopped);
  const DosError error = read_through(*file, buffer, count, got);
  if (const std::span<const std::uint8_t> rest = file->ahead.rest(); !rest.empty()) {
    offer_read_ahead(handle, rest.data(), rest.data() + rest.size());
  }
  return error;
}

DosError HostFiles::read_through(OpenFile& file, std::uint8_t* buffer, std::uint16_t count,
                                 std::uint16_t& got) {
  while (got < count) {
    if (file.ahead.empty()) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadAhead, file.unread));
      if (want == 0) break;
      ssize_t n;
      do {
        n = ::read(file.fd.get(), file.ahead.data(), want);
      } while (n < 0 && errno == EINTR);
      if (n < 0) return got > 0 ? dos_error::kNone : dos_error::kReadFault;
      if (n == 0) break;
      file.unread -= static_cast<std::uint64_t>(n);
      std::size_t shown = static_cast<std::size_t>(n);
      if (!file.past_text_end) shown = bytes_before_text_end({file.ahead.data(), shown});
      if (shown < static_cast<std::size_t>(n)) {  // the text ends at its Ctrl-Z
        file.text_end = OpenFile::TextEnd{static_cast<std::size_t>(n), file.unread};
        file.unread = 0;
      }
      file.ahead.refilled(shown);
    }
    file.ahead.take(buffer, count, got);
  }
  return dos_error::kNone;
}

// The chunk that holds the Ctrl-Z is staged whole again, the reads where they were in it.
void HostFiles::read_past_text_end(std::uint16_t handle) {
  OpenFile* file = files_.find(handle);
  if (file == nullptr) return;
  file->past_text_end = true;
  if (!file->text_end) return;
  const std::uint8_t* stopped = reclaim_read_ahead(handle);
  const std::uint8_t* next = stopped != nullptr ? stopped : file->ahead.rest().data();
  file->ahead.refilled(file->text_end->chunk_bytes);
  file->ahead.resume_at(next);
  file->unread = file->text_end->unread;
  file->text_end.reset();
  if (const std::span<const std::uint8_t> rest = file->ahead.rest(); !rest.empty()) {
    offer_read_ahead(handle, rest.data(), rest.data() + rest.size());
  }
}

DosError HostFiles::close(std::uint16_t handle) {
  if (files_.find(handle) == nullptr) return dos_error::kInvalidHandle;
  reclaim_read_ahead(handle);
  files_.remove(handle);
  return dos_error::kNone;
}

DosError HostFiles::find_first(const char* mask, std::uint16_t attribute) {
  const DosPath path = parse_dos_path(mask);
  std::string directory;
  DosError error = path.has_drive ? dos_error::kPathNotFound : dos_error::kNone;
  if (error == dos_error::kNone) error = resolve_directories(path, directory);
  search_ = Search{};
  if (error != dos_error::kNone) return error;
  UniqueFd fd = open_directory(directory);
  if (!fd.valid()) return errno == EACCES ? dos_error::kAccessDenied : dos_error::kPathNotFound;
  std::shared_ptr<const DirectoryListing> listing = current_listing(fd.get());
  if (!listing) return dos_error::kAccessDenied;
  WriteAccess write_access = WriteAccess::for_directory(fd.get());
  search_ =
      Search{std::move(fd), std::move(listing), std::move(write_access), path.last, attribute, 0};
  return find_next();
}

DosError HostFiles::find_next() {
  if (!search_.listing) return dos_error::kNoMoreFiles;
  const std::vector<ListedEntry>& entries = search_.listing->entries();
  while (search_.next < kDotEntries + entries.size()) {
    const std::size_t at = search_.next++;
    if (at < kDotEntries ? offer_dot_entry(at) : offer(entries[at - kDotEntries])) {
      return dos_error::kNone;
    }
  }
  return dos_error::kNoMoreFiles;
}

bool HostFiles::offer_dot_entry(std::size_t which) {
  const std::string name = which == 0 ? "." : "..";
  if ((search_.attribute & dos_attr::kDirectory) == 0) return false;
  if (!dos_mask_matches(name, search_.pattern)) return false;
  return deliver(name, name, true, false);
}

// Hidden entries and directories are found only when the search attribute asks for them.
bool HostFiles::offer(const ListedEntry& entry) {
  const std::uint8_t kind = static_cast<std::uint8_t>((entry.directory ? dos_attr::kDirectory : 0) |
                                                      (entry.hidden ? dos_attr::kHidden : 0));
  if ((kind & kSelectable & ~search_.attribute) != 0) return false;
  if (!dos_mask_matches(entry.dos_name, search_.pattern)) return false;
  return deliver(entry.host_name, entry.dos_name, entry.directory, entry.hidden);
}

// Fills the transfer area from the entry as it is now; an entry that has vanished or changed
// its kind since the directory was read is passed over.
bool HostFiles::deliver(const std::string& host_name, const std::string& dos_name, bool directory,
                        bool hidden) {
  struct stat st {};
  if (::fstatat(search_.directory.get(), host_name.c_str(), &st, 0) != 0) return false;
  if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return false;
  const bool read_only = !search_.write_access.allows(st);
  TransferArea& area = transfer_area_;
  area.attribute = static_cast<std::uint8_t>((directory ? dos_attr::kDirectory : 0) |
                                             (hidden ? dos_attr::kHidden : 0) |
                                             (read_only ? dos_attr::kReadOnly : 0));
  const DosStamp stamp = dos_stamp(st.st_mtim.tv_sec);
  area.time = stamp.time;
  area.date = stamp.date;
  constexpr auto kMaxSize = std::numeric_limits<std::uint32_t>::max();
  area.size = directory ? 0
                        : static_cast<std::uint32_t>(std::min<std::uintmax_t>(
                              static_cast<std::uintmax_t>(st.st_size), kMaxSize));
  put_transfer_name(area, dos_name);
  return true;
}

}  // namespace kib
