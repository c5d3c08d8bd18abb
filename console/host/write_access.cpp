// SPDX-License-Identifier: MIT
#include "console/host/write_access.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>

namespace kib {

// The effective ids are taken, since those are what the kernel checks file access against.
WriteAccess WriteAccess::for_directory(int directory_fd) {
  WriteAccess access;
  struct statvfs fs {};
  // When fstatvfs fails the mount counts as writable, leaving the permission bits to decide.
  access.read_only_mount_ = ::fstatvfs(directory_fd, &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
  access.user_ = ::geteuid();
  access.groups_.push_back(::getegid());
  // A size of 0 only asks for the count, which sizes the buffer.
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> more(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, more.data());
    if (got > 0) access.groups_.insert(access.groups_.end(), more.begin(), more.begin() + got);
  }
  return access;
}

bool WriteAccess::allows(const struct stat& st) const {
  if (read_only_mount_) return false;
  if (user_ == 0) return true;
  // The first class that matches decides alone: an owner facing mode 0466 is refused, though group
  // and others may write.
  if (st.st_uid == user_) return (st.st_mode & S_IWUSR) != 0;
  if (std::find(groups_.begin(), groups_.end(), st.st_gid) != groups_.end()) {
    return (st.st_mode & S_IWGRP) != 0;
  }
  return (st.st_mode & S_IWOTH) != 0;
}

}  // namespace kib
