// SPDX-License-Identifier: MIT
#include "console/host/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "console/pc/dos_names.h"
#include "console/pc/short_names.h"

namespace kib {
namespace {

// Takes a snapshot of one host directory and answers lookups in it by host name or DOS name. The
// static read collects the entries, sorts them, gives them DOS names and only then builds the
// object, whose index refers to positions in the finished vector. The directory's identity and
// timestamps are kept with it, so a caller holding a descriptor can ask whether the snapshot is of
// that directory and may still be used.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// A fresh open file description, so that reading it leaves `directory_fd`'s position alone.
DirHandle open_again(int directory_fd) {
  const int fd = ::openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  // fdopendir takes over the descriptor only when it succeeds; after a failure it must be closed
  // here, because DirHandle does nothing for null.
  if (dir == nullptr) ::close(fd);
  return DirHandle(dir);
}

enum class Kind { kFile, kDirectory, kOther };

Kind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return Kind::kFile;
  if (S_ISDIR(mode)) return Kind::kDirectory;
  return Kind::kOther;
}

// The entry's type from the directory itself where it tells; a link, or a file system that
// does not say, costs a stat (which follows links, so a dangling one is "other").
Kind kind_of(int directory_fd, const dirent& entry) {
  switch (entry.d_type) {
    case DT_REG:
      return Kind::kFile;
    case DT_DIR:
      return Kind::kDirectory;
    case DT_LNK:
    case DT_UNKNOWN: {
      struct stat st {};
      // Flags of 0 make fstatat follow a link to its target.
      if (::fstatat(directory_fd, entry.d_name, &st, 0) != 0) return Kind::kOther;
      return kind_of_mode(st.st_mode);
    }
    default:
      return Kind::kOther;
  }
}

bool is_dot_or_dot_dot(std::string_view name) {
  return name == "." || name == "..";
}

// File systems stamp changes from a clock that may lag the real one by a timer tick: a change
// made right after the reading began can carry a stamp up to this much earlier.
constexpr std::int64_t kTimestampGrain = 50'000'000;

std::int64_t nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

timespec now() {
  timespec t{};
  ::clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

}  // namespace

std::shared_ptr<const DirectoryListing> DirectoryListing::read(int directory_fd) {
  // The clock is read before the stamps, and the stamps before the entries. A change during the
  // reading then leaves the directory with newer stamps than those kept, or the listing unsettled,
  // so still_current refuses it.
  const timespec began = now();
  struct stat self {};
  if (::fstat(directory_fd, &self) != 0) return nullptr;
  const DirHandle dir = open_again(directory_fd);
  if (!dir) return nullptr;
  std::vector<ListedEntry> entries;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (is_dot_or_dot_dot(entry->d_name)) continue;
    const Kind kind = kind_of(directory_fd, *entry);
    if (kind == Kind::kOther) continue;
    entries.push_back({entry->d_name, {}, kind == Kind::kDirectory, entry->d_name[0] == '.'});
  }
  // Byte order makes the DOS names independent of the order readdir gives, and with_host_name's
  // binary search relies on it.
  std::sort(entries.begin(), entries.end(),
            [](const ListedEntry& a, const ListedEntry& b) { return a.host_name < b.host_name; });
  std::vector<std::string> host_names;
  host_names.reserve(entries.size());
  for (const ListedEntry& entry : entries) host_names.push_back(entry.host_name);
  std::vector<std::string> dos_names = assign_dos_names(host_names);
  for (std::size_t k = 0; k < entries.size(); ++k) entries[k].dos_name = std::move(dos_names[k]);
  // Erased only after naming, as names and entries are paired by index; the sorted order survives.
  std::erase_if(entries, [](const ListedEntry& entry) { return entry.dos_name.empty(); });
  // Both stamps must be more than 50 ms older than the start. With a start at 10.000 s, a change
  // at 9.940 s is settled and one at 9.960 s is not.
  const bool settled = nanoseconds(self.st_ctim) < nanoseconds(began) - kTimestampGrain &&
                       nanoseconds(self.st_mtim) < nanoseconds(began) - kTimestampGrain;
  return std::shared_ptr<const DirectoryListing>(
      new DirectoryListing(self, settled, std::move(entries)));
}

DirectoryListing::DirectoryListing(const struct stat& directory, bool settled,
                                   std::vector<ListedEntry> entries)
    : device_(directory.st_dev),
      inode_(directory.st_ino),
      modified_(directory.st_mtim),
      changed_(directory.st_ctim),
      settled_(settled),
      entries_(std::move(entries)) {
  by_dos_name_.reserve(entries_.size());
  // Positions index entries_, which must not be reordered or shortened from here on.
  for (std::size_t k = 0; k < entries_.size(); ++k) by_dos_name_.emplace(entries_[k].dos_name, k);
}

bool DirectoryListing::lists(int directory_fd) const {
  struct stat st {};
  return ::fstat(directory_fd, &st) == 0 && st.st_dev == device_ && st.st_ino == inode_;
}

bool DirectoryListing::still_current(int directory_fd) const {
  struct stat st {};
  // The change time is compared too, because a program can set the modification time back, which
  // itself moves the change time.
  return settled_ && ::fstat(directory_fd, &st) == 0 && st.st_dev == device_ &&
         st.st_ino == inode_ && nanoseconds(st.st_mtim) == nanoseconds(modified_) &&
         nanoseconds(st.st_ctim) == nanoseconds(changed_);
}

const ListedEntry* DirectoryListing::with_host_name(std::string_view host_name) const {
  // lower_bound gives the first name not less than the one sought, so looking for "b" among "a"
  // and "c" lands on "c"; hence the equality test. The pointer returned lives only as long as the
  // listing.
  const auto at = std::lower_bound(
      entries_.begin(), entries_.end(), host_name,
      [](const ListedEntry& entry, std::string_view name) { return entry.host_name < name; });
  return (at != entries_.end() && at->host_name == host_name) ? &*at : nullptr;
}

const ListedEntry* DirectoryListing::with_dos_name(std::string_view dos_name) const {
  // The keys are upper case, so the name is raised to match.
  const auto at = by_dos_name_.find(ascii_upper(dos_name));
  return at == by_dos_name_.end() ? nullptr : &entries_[at->second];
}

}  // namespace kib
