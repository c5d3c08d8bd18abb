// SPDX-License-Identifier: MIT
#include "console/archive/pack_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "console/archive/dictionary_size.h"

namespace kib {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;
// The entries of a ZIP that a reader opened at one of them through the central directory can
// go on to: enough that reading the entries in order opens the pack rarely, few enough that
// the reader takes no time to read their records.
constexpr std::size_t kZipEntriesPerOpen = 256;

std::string kind_of_special(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISSOCK(mode)) return "is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  return "is not a regular file";
}

using Enable = int (*)(archive*);

// Whether libarchive decompresses with its own code: a filter it would run as an external
// program answers ARCHIVE_WARN when enabled.
bool is_built_in(Enable filter) {
  archive* probe = archive_read_new();
  const int result = probe != nullptr ? filter(probe) : ARCHIVE_FATAL;
  archive_read_free(probe);
  return result == ARCHIVE_OK;
}

// Those of libarchive's decompressors that are its own.
bool enable_pack_filters(archive* a) {
  constexpr Enable kFilters[] = {
      archive_read_support_filter_gzip,
      archive_read_support_filter_bzip2,
      archive_read_support_filter_xz,
      archive_read_support_filter_zstd,
  };
  for (const Enable filter : kFilters) {
    if (is_built_in(filter) && filter(a) != ARCHIVE_OK) return false;
  }
  return true;
}

// The formats art packs come in, with the decompressors; never the "raw" or "empty" readers,
// so that a plain or empty file is no pack.
bool enable_pack_formats(archive* a) {
  constexpr Enable kFormats[] = {
      archive_read_support_format_zip,     archive_read_support_format_tar,
      archive_read_support_format_7zip,    archive_read_support_format_rar,
      archive_read_support_format_rar5,    archive_read_support_format_lha,
      archive_read_support_format_iso9660,
  };
  if (!enable_pack_filters(a)) return false;
  for (const Enable format : kFormats) {
    if (format(a) != ARCHIVE_OK) return false;
  }
  return true;
}

// Whether the file's first bytes are the magic number of one of the compressions a pack is
// read through.
bool starts_compressed(int fd) {
  std::array<std::uint8_t, 6> head{};
  const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
  if (got < 4) return false;
  const auto begins = [&](std::initializer_list<std::uint8_t> magic) {
    return got >= std::ssize(magic) && std::equal(magic.begin(), magic.end(), head.begin());
  };
  return begins({0x1F, 0x8B, 0x08}) ||                                                  // gzip
         (begins({'B', 'Z', 'h'}) && head[3] >= '1' && head[3] <= '9') ||               // bzip2
         begins({0xFD, '7', 'z', 'X', 'Z', 0x00}) || begins({0x28, 0xB5, 0x2F, 0xFD});  // xz, zstd
}

std::string too_large_dictionary(std::uint64_t size) {
  constexpr std::uint64_t kMegabyte = 1024 * 1024;
  return "needs " + std::to_string((size + kMegabyte - 1) / kMegabyte) +
         " MB of memory to decompress, more than " +
         std::to_string(kMostDictionaryBytes / kMegabyte) + " MB";
}

PackReader::Opened unopenable(std::string why) {
  return {PackVerdict::kUnopenable, nullptr, std::move(why)};
}

// Makes `locale` this thread's while it lives (nothing when it is null).
class ThreadLocale {
 public:
  explicit ThreadLocale(locale_t locale) : previous_(locale ? ::uselocale(locale) : nullptr) {}
  ~ThreadLocale() {
    if (previous_) ::uselocale(previous_);
  }
  ThreadLocale(const ThreadLocale&) = delete;
  ThreadLocale& operator=(const ThreadLocale&) = delete;

 private:
  locale_t previous_;
};

}  // namespace

void read_time_zone_once() {
  if (std::getenv("TZ") == nullptr) ::setenv("TZ", ":/etc/localtime", 0);
}

bool looks_compressed(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool compressed = starts_compressed(fd);
  ::close(fd);
  return compressed;
}

void PackReader::ArchiveFree::operator()(archive* a) const {
  archive_read_free(a);
}

PackReader::PackReader(int fd)
    : utf8_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
  source_.fd = fd;
}

// The reader goes before the descriptor it reads.
PackReader::~PackReader() {
  archive_.reset();
  ::close(source_.fd);
  if (utf8_) ::freelocale(utf8_);
}

std::ptrdiff_t PackReader::read_source(archive* a, void* data, const void** block) {
  Source& source = *static_cast<Source*>(data);
  *block = source.block.data();
  if (source.position < source.file_size) {
    const auto want = static_cast<std::size_t>(
        std::min<std::uint64_t>(source.block.size(), source.file_size - source.position));
    ssize_t got = 0;
    do {
      got = ::pread(source.fd, source.block.data(), want, static_cast<off_t>(source.position));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      archive_set_error(a, errno, "%s", std::strerror(errno));
      return ARCHIVE_FATAL;
    }
    source.position += static_cast<std::uint64_t>(got);
    return got;
  }
  if (source.position >= source.size()) return 0;
  const auto from = static_cast<std::size_t>(source.position - source.file_size);
  const std::size_t take = std::min(source.block.size(), source.tail.size() - from);
  std::memcpy(source.block.data(), source.tail.data() + from, take);
  source.position += take;
  return static_cast<std::ptrdiff_t>(take);
}

std::int64_t PackReader::seek_source(archive*, void* data, std::int64_t offset, int whence) {
  Source& source = *static_cast<Source*>(data);
  const std::int64_t base = whence == SEEK_SET   ? 0
                            : whence == SEEK_CUR ? static_cast<std::int64_t>(source.position)
                                                 : static_cast<std::int64_t>(source.size());
  if (offset < -base) return ARCHIVE_FATAL;
  source.position = static_cast<std::uint64_t>(base + offset);
  return static_cast<std::int64_t>(source.position);
}

std::int64_t PackReader::skip_source(archive*, void* data, std::int64_t request) {
  Source& source = *static_cast<Source*>(data);
  if (request <= 0 || source.position >= source.size()) return 0;
  const std::uint64_t step =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(request), source.size() - source.position);
  source.position += step;
  return static_cast<std::int64_t>(step);
}

std::optional<ZipDirectory> PackReader::zip_directory() const {
  archive* a = archive_.get();
  if (archive_filter_count(a) != 1 ||
      (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_ZIP) {
    return std::nullopt;
  }
  return ZipDirectory::read(source_.fd, source_.file_size);
}

PackReader::Opened PackReader::open(const std::string& path, const FileIdentity* expected,
                                    const ZipDirectory* directory, std::size_t zip_entry) {
  // Looked at before it is opened, so that a device or FIFO is not even opened; looked at
  // again once open, in case the name changed hands in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return unopenable(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return unopenable(kind_of_special(st.st_mode));
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return unopenable(std::strerror(errno));
  std::unique_ptr<PackReader> reader(new PackReader(fd));
  if (::fstat(fd, &st) != 0) return unopenable(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return unopenable(kind_of_special(st.st_mode));
  reader->identity_ = FileIdentity{st.st_dev, st.st_ino};
  if (expected && (expected->device != st.st_dev || expected->inode != st.st_ino)) {
    return unopenable("is no longer the file it was");
  }
  Source& source = reader->source_;
  source.file_size = static_cast<std::uint64_t>(st.st_size);
  source.block.resize(kBlockSize);
  if (directory != nullptr) {
    std::optional<std::vector<std::uint8_t>> tail;
    if (directory->file_size() == source.file_size)
      tail = directory->tail_for(fd, zip_entry, kZipEntriesPerOpen);
    if (!tail) return unopenable("is no longer the file it was");
    source.tail = std::move(*tail);
  }
  // A pack is refused before its decompressor takes more memory than that, or refuses the
  // pack itself; once, when it is first opened.
  if (expected == nullptr) {
    const std::optional<std::uint64_t> dictionary = declared_dictionary_size(fd, source.file_size);
    if (dictionary && *dictionary > kMostDictionaryBytes) {
      return unopenable(too_large_dictionary(*dictionary));
    }
  }
  reader->archive_.reset(archive_read_new());
  if (!reader->archive_) return unopenable("out of memory");
  if (!enable_pack_formats(reader->archive_.get())) {
    return unopenable("libarchive cannot read the pack formats");
  }
  // Without a format that recognises the content (an empty file, a picture), the open fails:
  // the file is a plain one, unless it is compressed, when it is a pack too damaged to read.
  archive* a = reader->archive_.get();
  if (archive_read_set_read_callback(a, read_source) != ARCHIVE_OK ||
      archive_read_set_seek_callback(a, seek_source) != ARCHIVE_OK ||
      archive_read_set_skip_callback(a, skip_source) != ARCHIVE_OK ||
      archive_read_set_callback_data(a, &source) != ARCHIVE_OK) {
    return unopenable("libarchive cannot read the pack formats");
  }
  if (archive_read_open1(a) != ARCHIVE_OK) {
    if (starts_compressed(fd)) return unopenable(kDamagedPackWhy);
    return {PackVerdict::kNotAPack, nullptr, {}};
  }
  return {PackVerdict::kPack, std::move(reader), {}};
}

HeaderResult PackReader::next_header(PackHeader& header) {
  block_ = nullptr;
  block_left_ = 0;
  block_offset_ = offset_ = sparse_end_ = 0;
  const ThreadLocale names_as_utf8(utf8_);
  archive_entry* entry = nullptr;
  const int result = archive_read_next_header(archive_.get(), &entry);
  if (result == ARCHIVE_EOF || result == ARCHIVE_FATAL) return HeaderResult::kEnd;
  if (result != ARCHIVE_OK && result != ARCHIVE_WARN) return HeaderResult::kUnreadable;
  const char* path = archive_entry_pathname(entry);
  if (path == nullptr) path = archive_entry_pathname_utf8(entry);
  if (path == nullptr || *path == '\0') return HeaderResult::kUnreadable;
  header.path = path;
  header.regular =
      archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr;
  header.size = archive_entry_size_is_set(entry) != 0
                    ? std::optional<std::uint64_t>(archive_entry_size(entry))
                    : std::nullopt;
  header.modified = archive_entry_mtime_is_set(entry) != 0 ? archive_entry_mtime(entry) : 0;
  sparse_end_ = archive_entry_sparse_count(entry) > 0 && header.size
                    ? static_cast<std::int64_t>(*header.size)
                    : 0;
  return HeaderResult::kEntry;
}

std::ptrdiff_t PackReader::read_data(std::uint8_t* buffer, std::size_t count) {
  while (block_left_ == 0 && offset_ >= block_offset_) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    const int result = archive_read_data_block(archive_.get(), &block, &size, &offset);
    if (result == ARCHIVE_EOF && offset_ >= sparse_end_) return 0;
    if (result == ARCHIVE_EOF) {
      // A sparse file that ends in a hole: its zeros up to its size.
      block_offset_ = sparse_end_;
      break;
    }
    if (result != ARCHIVE_OK && result != ARCHIVE_WARN) return -1;
    block_ = static_cast<const std::uint8_t*>(block);
    block_left_ = size;
    block_offset_ = std::max<std::int64_t>(offset, offset_);
  }
  if (offset_ < block_offset_) {
    const auto zeros = static_cast<std::size_t>(
        std::min<std::int64_t>(block_offset_ - offset_, static_cast<std::int64_t>(count)));
    std::memset(buffer, 0, zeros);
    offset_ += static_cast<std::int64_t>(zeros);
    return static_cast<std::ptrdiff_t>(zeros);
  }
  const std::size_t take = std::min(count, block_left_);
  std::memcpy(buffer, block_, take);
  block_ += take;
  block_left_ -= take;
  offset_ += static_cast<std::int64_t>(take);
  block_offset_ = offset_;
  return static_cast<std::ptrdiff_t>(take);
}

}  // namespace kib
