#include "console/archive/pack_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace kib {
namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

std::string kind_of_special(mode_t mode) {
  if (S_ISDIR(mode)) return "is a directory";
  if (S_ISFIFO(mode)) return "is a FIFO";
  if (S_ISSOCK(mode)) return "is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device";
  return "is not a regular file";
}

// The formats art packs come in, each with libarchive's own decompressors. A filter that
// would run an external program answers ARCHIVE_WARN; such a reader is refused, as are the
// "raw" and "empty" readers, which are never enabled.
bool enable_pack_formats(archive* a) {
  using Enable = int (*)(archive*);
  constexpr Enable kEnables[] = {
      archive_read_support_filter_gzip,    archive_read_support_filter_bzip2,
      archive_read_support_filter_xz,      archive_read_support_filter_zstd,
      archive_read_support_format_zip,     archive_read_support_format_tar,
      archive_read_support_format_7zip,    archive_read_support_format_rar,
      archive_read_support_format_rar5,    archive_read_support_format_lha,
      archive_read_support_format_iso9660,
  };
  for (const Enable enable : kEnables) {
    if (enable(a) != ARCHIVE_OK) return false;
  }
  return true;
}

PackReader::Opened unopenable(std::string why) {
  return {PackVerdict::kUnopenable, nullptr, std::move(why)};
}

}  // namespace

void PackReader::ArchiveFree::operator()(archive* a) const {
  archive_read_free(a);
}

PackReader::PackReader(UniqueFd fd, FileIdentity identity,
                       std::unique_ptr<archive, ArchiveFree> reader)
    : fd_(std::move(fd)), identity_(identity), archive_(std::move(reader)) {}

PackReader::~PackReader() = default;

PackReader::Opened PackReader::open(const std::string& path, const FileIdentity* expected) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return unopenable(std::strerror(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return unopenable(std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return unopenable(kind_of_special(st.st_mode));
  const FileIdentity identity{st.st_dev, st.st_ino};
  if (expected && (expected->device != identity.device || expected->inode != identity.inode)) {
    return unopenable("is no longer the file it was");
  }
  std::unique_ptr<archive, ArchiveFree> reader(archive_read_new());
  if (!reader) return unopenable("out of memory");
  if (!enable_pack_formats(reader.get())) {
    return unopenable("libarchive lacks a built-in reader of the pack formats");
  }
  // Without a format that recognises the content (an empty file, a picture), the open fails:
  // the file is a plain one.
  if (archive_read_open_fd(reader.get(), fd.get(), kBlockSize) != ARCHIVE_OK) {
    return {PackVerdict::kNotAPack, nullptr, {}};
  }
  return {PackVerdict::kPack,
          std::unique_ptr<PackReader>(new PackReader(std::move(fd), identity, std::move(reader))),
          {}};
}

HeaderResult PackReader::next_header(PackHeader& header) {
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
  return HeaderResult::kEntry;
}

std::ptrdiff_t PackReader::read_data(std::uint8_t* buffer, std::size_t count) {
  const la_ssize_t got = archive_read_data(archive_.get(), buffer, count);
  return got < 0 ? -1 : static_cast<std::ptrdiff_t>(got);
}

}  // namespace kib
