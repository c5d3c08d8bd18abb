// SPDX-License-Identifier: MIT
#include "console/archive/pack_path.h"

#include <sys/stat.h>

namespace kib {
namespace {

// Trailing components are stripped until stat finds something: a regular file is the pack,
// anything else ends the search.
enum class OnDisk { kRegular, kOther, kMissing };

OnDisk on_disk(const std::string& path) {
  struct stat st {};
  // Any failure counts as missing, including ENOTDIR below a regular file, which lets the search
  // climb to the pack.
  if (::stat(path.c_str(), &st) != 0) return OnDisk::kMissing;
  return S_ISREG(st.st_mode) ? OnDisk::kRegular : OnDisk::kOther;
}

}  // namespace

std::optional<PackPath> pack_path_of(const std::string& path) {
  if (on_disk(path) != OnDisk::kMissing) return std::nullopt;
  // Stopping at slash 0 avoids an empty pack name.
  for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0;
       slash = path.rfind('/', slash - 1)) {
    std::string pack = path.substr(0, slash);
    switch (on_disk(pack)) {
      case OnDisk::kRegular:
        return PackPath{std::move(pack), path.substr(slash + 1)};
      case OnDisk::kOther:
        return std::nullopt;
      case OnDisk::kMissing:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace kib
