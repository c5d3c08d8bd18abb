#include "console/host/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kib {
namespace {

// DOS hands out handles 0-4 to the standard devices; files start at 5.
constexpr std::uint16_t kFirstHandle = 5;
constexpr std::size_t kMaxOpenFiles = 15;
constexpr std::size_t kReadAhead = 64 * 1024;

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

}  // namespace

// A buffered read-ahead over one descriptor: how the host serves one-byte reads cheaply.
struct HostFiles::OpenFile {
  int fd = -1;
  std::array<std::uint8_t, kReadAhead> buffer{};
  std::size_t next = 0;
  std::size_t filled = 0;
};

HostFiles::HostFiles() = default;

HostFiles::~HostFiles() {
  for (auto& file : files_) {
    if (file) ::close(file->fd);
  }
}

DosError HostFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  if (access != kReadAccess) return dos_error::kInvalidAccess;
  // Non-blocking so that a FIFO or device never holds the program; only regular files are read.
  const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return dos_error_for(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return dos_error::kAccessDenied;
  }
  ::fcntl(fd, F_SETFL, 0);
  std::size_t slot = 0;
  while (slot < files_.size() && files_[slot]) ++slot;
  if (slot == kMaxOpenFiles) {
    ::close(fd);
    return dos_error::kTooManyOpenFiles;
  }
  if (slot == files_.size()) files_.emplace_back();
  files_[slot] = std::make_unique<OpenFile>();
  files_[slot]->fd = fd;
  handle = static_cast<std::uint16_t>(kFirstHandle + slot);
  return dos_error::kNone;
}

HostFiles::OpenFile* HostFiles::file_for(std::uint16_t handle) {
  if (handle < kFirstHandle) return nullptr;
  const std::size_t slot = handle - kFirstHandle;
  return slot < files_.size() ? files_[slot].get() : nullptr;
}

DosError HostFiles::read_uncached(std::uint16_t handle, std::uint8_t* buffer,
                                  std::uint16_t count, std::uint16_t& got) {
  got = 0;
  count_uncached_read();
  OpenFile* file = file_for(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) {
    file->next = static_cast<std::size_t>(stopped - file->buffer.data());
  }
  const DosError error = read_through(*file, buffer, count, got);
  if (file->next < file->filled) {
    offer_read_ahead(handle, file->buffer.data() + file->next, file->buffer.data() + file->filled);
  }
  return error;
}

DosError HostFiles::read_through(OpenFile& file, std::uint8_t* buffer, std::uint16_t count,
                                 std::uint16_t& got) {
  while (got < count) {
    if (file.next == file.filled) {
      ssize_t n;
      do {
        n = ::read(file.fd, file.buffer.data(), file.buffer.size());
      } while (n < 0 && errno == EINTR);
      if (n < 0) return got > 0 ? dos_error::kNone : dos_error::kReadFault;
      if (n == 0) break;
      file.next = 0;
      file.filled = static_cast<std::size_t>(n);
    }
    const std::size_t take = std::min<std::size_t>(count - got, file.filled - file.next);
    std::memcpy(buffer + got, file.buffer.data() + file.next, take);
    file.next += take;
    got = static_cast<std::uint16_t>(got + take);
  }
  return dos_error::kNone;
}

DosError HostFiles::close(std::uint16_t handle) {
  OpenFile* file = file_for(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  reclaim_read_ahead(handle);
  ::close(file->fd);
  files_[handle - kFirstHandle].reset();
  return dos_error::kNone;
}

DosError HostFiles::find_first(const char* /*mask*/, std::uint16_t /*attribute*/) {
  return dos_error::kNoMoreFiles;
}

DosError HostFiles::find_next() { return dos_error::kNoMoreFiles; }

}  // namespace kib
