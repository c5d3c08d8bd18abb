// SPDX-License-Identifier: MIT
// One pass over an art pack with libarchive: the pack's entries in their stored order, and
// the data of the entry last reached, decompressed as it is asked for.
#pragma once

#include <locale.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/archive/zip_directory.h"

struct archive;
struct archive_entry;

namespace kib {

// Which file a pack is: reading it again must reach the same one.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
};

// What a header says about an entry.
struct PackHeader {
  std::string path;  // the entry's full path in the pack, as stored
  bool regular = false;
  std::optional<std::uint64_t> size;
  std::time_t modified = 0;
};

enum class HeaderResult { kEntry, kUnreadable, kEnd };

class PackReader {
 public:
  struct Opened;
  // Opens `path` as a pack: a regular file (a FIFO or a device is refused without being opened,
  // and the file is opened without blocking) in one of the formats art packs come in. When
  // `expected` is given, the file must be that one. When `directory` is given, the file is
  // read as if it ended in the tail from `directory` (see zip_directory.h) of a run of entries
  // from `zip_entry` on, so that the first header is that entry's and the next ones those
  // after it; nothing is then read before it. Without `expected` (a
  // first open), a pack whose decompressor would hold more than kMostDictionaryBytes, as its
  // headers declare, is refused.
  static Opened open(const std::string& path, const FileIdentity* expected = nullptr,
                     const ZipDirectory* directory = nullptr, std::size_t zip_entry = 0);

  ~PackReader();
  PackReader(const PackReader&) = delete;
  PackReader& operator=(const PackReader&) = delete;

  const FileIdentity& identity() const { return identity_; }
  // The central directory of a ZIP read without a decompressor, once its first header has
  // been reached; nothing for any other pack.
  std::optional<ZipDirectory> zip_directory() const;

  // Steps to the next header. kUnreadable: a header was there but its entry cannot be used;
  // kEnd: the pack ends here, or is damaged beyond it.
  HeaderResult next_header(PackHeader& header);
  // Up to `count` bytes of the entry last reached, at most one block of the decompressor's at
  // a time, so that the bytes before a failure are all delivered: 0 at its end, negative when
  // it fails.
  std::ptrdiff_t read_data(std::uint8_t* buffer, std::size_t count);

 private:
  struct ArchiveFree {
    void operator()(archive* a) const;
  };
  // The bytes libarchive reads: the file's own, then the tail.
  struct Source {
    int fd = -1;  // owned
    std::uint64_t file_size = 0;
    std::vector<std::uint8_t> tail;
    std::uint64_t position = 0;
    std::vector<std::uint8_t> block;
    std::uint64_t size() const { return file_size + tail.size(); }
  };
  static std::ptrdiff_t read_source(archive* a, void* source, const void** block);
  static std::int64_t seek_source(archive* a, void* source, std::int64_t offset, int whence);
  static std::int64_t skip_source(archive* a, void* source, std::int64_t request);
  explicit PackReader(int fd);

  Source source_;
  // Names are read under a UTF-8 character type, whatever the process's locale, so that
  // libarchive turns every stored name into bytes instead of failing on the ones that are
  // not ASCII; null when the system has no such locale.
  locale_t utf8_;
  FileIdentity identity_;
  std::unique_ptr<archive, ArchiveFree> archive_;
  // What is left of the decompressor's last block, and the entry's offset reached so far; a
  // block further on (a sparse file's hole) is preceded by zeros.
  const std::uint8_t* block_ = nullptr;
  std::size_t block_left_ = 0;
  std::int64_t block_offset_ = 0;
  std::int64_t offset_ = 0;
  std::int64_t sparse_end_ = 0;  // a sparse entry's size: a hole may end it
};

// libarchive turns a ZIP entry's DOS time into a time_t with mktime, and glibc, while TZ is
// unset, looks at /etc/localtime again on every call, under a lock every thread shares.
// Naming that same file in TZ has it read once, and the local time stays what it was; a TZ
// that is set is left as it is. For a program's start, before any thread.
void read_time_zone_once();

// Why a compressed file that yields no entry cannot be opened.
inline constexpr const char* kDamagedPackWhy = "is a damaged pack: no entry in it can be read";

// Whether the regular file at `path` begins as a stream in one of the compressions a pack is
// read through (gzip, bzip2, xz, zstd): one that is no pack is a damaged one.
bool looks_compressed(const std::string& path);

// How opening a file as a pack went.
enum class PackVerdict {
  kPack,        // `reader` is ready before the first header
  kNotAPack,    // a regular file in none of the formats: a plain file
  kUnopenable,  // missing, unreadable, not a regular file, not the expected file, a
                // compressed file in which no pack format is found, or a pack asking for
                // too large a dictionary
};

struct PackReader::Opened {
  PackVerdict verdict = PackVerdict::kUnopenable;
  std::unique_ptr<PackReader> reader;
  std::string why;  // for kUnopenable
};

}  // namespace kib
