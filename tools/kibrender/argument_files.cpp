// SPDX-License-Identifier: MIT
#include "tools/kibrender/argument_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/pc/printable_text.h"

namespace kibrender {
namespace {

std::string why_unopenable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return "cannot be opened";
}

}  // namespace

kib::DosError ArgumentFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  const std::size_t index = std::strtoul(name, nullptr, 10);
  if (index >= paths_.size()) return kib::dos_error::kFileNotFound;
  if (access != kib::kReadAccess) return kib::dos_error::kInvalidAccess;
  const kib::DosError error = open_regular(paths_[index], handle);
  if (error != kib::dos_error::kNone) {
    problems_[index] = why_unopenable(paths_[index]);
  } else {
    open_index_ = index;
  }
  return error;
}

kib::DosError ArgumentFiles::read_uncached(std::uint16_t handle, std::uint8_t* buffer,
                                           std::uint16_t count, std::uint16_t& got) {
  const kib::DosError error = HostFiles::read_uncached(handle, buffer, count, got);
  if (error == kib::dos_error::kReadFault && problems_[open_index_].empty()) {
    problems_[open_index_] = std::string("cannot be read: ") + std::strerror(errno);
  }
  return error;
}

bool report_problems(const ArgumentFiles& files) {
  bool all_drawn = true;
  for (std::size_t k = 0; k < files.paths().size(); ++k) {
    if (files.problems()[k].empty()) continue;
    all_drawn = false;
    std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(files.paths()[k]).c_str(),
                 files.problems()[k].c_str());
  }
  return all_drawn;
}

}  // namespace kibrender
