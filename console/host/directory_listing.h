// SPDX-License-Identifier: MIT
// One host directory as DOS sees it: its files and subdirectories, sorted by host name, each
// with the DOS name it is listed and opened by.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kib {

struct ListedEntry {
  std::string host_name;
  std::string dos_name;    // NAME.EXT, upper case, at most 12 characters
  bool directory = false;  // a directory, or a link to one; otherwise a regular file
  bool hidden = false;     // the host name starts with "."
};

class DirectoryListing {
 public:
  // Reads the directory open as `directory_fd` (which is left as it was). Regular files and
  // directories are kept, a link counting as what it points to; FIFOs, sockets, devices and
  // dangling links are left out, as are "." and "..". Returns null when the directory cannot
  // be read.
  static std::shared_ptr<const DirectoryListing> read(int directory_fd);

  const std::vector<ListedEntry>& entries() const { return entries_; }
  // Whether this is a listing of the directory open as `directory_fd`.
  bool lists(int directory_fd) const;
  // Whether it is that directory's listing and the directory has not changed since it was
  // read: the same device and inode, modification and change times. A directory changed just
  // before it was read could change again within the same timestamp, so its listing is never
  // taken as current.
  bool still_current(int directory_fd) const;

  const ListedEntry* with_host_name(std::string_view host_name) const;
  // `dos_name` in either case.
  const ListedEntry* with_dos_name(std::string_view dos_name) const;

 private:
  DirectoryListing(const struct stat& directory, bool settled, std::vector<ListedEntry> entries);

  dev_t device_;
  ino_t inode_;
  timespec modified_;
  timespec changed_;
  bool settled_;  // the directory's last change was well before the reading began
  std::vector<ListedEntry> entries_;
  std::unordered_map<std::string, std::size_t> by_dos_name_;
};

}  // namespace kib
