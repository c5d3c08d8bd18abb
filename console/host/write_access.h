// SPDX-License-Identifier: MIT
// Whether this process may write a file, told from the file's status alone: the read-only
// attribute of a search result, without a second system call for every entry.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <vector>

namespace kib {

class WriteAccess {
 public:
  // The process's identity now, and whether the directory's file system is mounted read-only.
  static WriteAccess for_directory(int directory_fd);

  // By the permission bits that apply to this process (owner, group or others; root may write
  // anything), as long as the file system is writable at all. Access control lists beyond the
  // permission bits are not consulted.
  bool allows(const struct stat& st) const;

 private:
  bool read_only_mount_ = false;
  uid_t user_ = 0;
  std::vector<gid_t> groups_;  // the effective group and the supplementary ones
};

}  // namespace kib
