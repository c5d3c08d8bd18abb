// SPDX-License-Identifier: MIT
#include "console/host/chosen_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "console/pc/dos_time.h"
#include "console/pc/short_names.h"

namespace kib {
namespace {

// Answers DOS opens and searches from a fixed list of host files. The constructor pairs each host
// path with a DOS name, and later calls work on that list alone. An open turns the DOS name back
// into its host path and leaves the rest to HostFiles, while a search passes candidates to
// deliver, which fills the transfer area.
std::string base_name(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ChosenFiles::ChosenFiles(std::vector<std::string> host_paths) {
  std::vector<std::string> base_names;
  base_names.reserve(host_paths.size());
  for (const std::string& path : host_paths) base_names.push_back(base_name(path));
  std::vector<std::string> dos_names = assign_dos_names(base_names);
  for (std::size_t k = 0; k < host_paths.size(); ++k) {
    // A file left without a DOS name could be neither listed nor opened, so it is dropped. Both
    // vectors share the index k.
    if (!dos_names[k].empty())
      chosen_.push_back({std::move(host_paths[k]), std::move(dos_names[k])});
  }
}

DosError ChosenFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  const Chosen* chosen = entry_with_dos_name(chosen_, name);
  if (chosen == nullptr) return dos_error::kFileNotFound;
  return open_host_path(chosen->host_path, access, handle);
}

// The listing is one directory: a mask with a directory part finds nothing.
DosError ChosenFiles::find_first(const char* mask, std::uint16_t) {
  return search_.first(mask, chosen_, [this](const Chosen& chosen) { return deliver(chosen); });
}

DosError ChosenFiles::find_next() {
  return search_.next(chosen_, [this](const Chosen& chosen) { return deliver(chosen); });
}

bool ChosenFiles::deliver(const Chosen& chosen) {
  struct stat st {};
  // stat follows links, so a link to a regular file counts as one.
  if (::stat(chosen.host_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  TransferArea& area = transfer_area();
  area.attribute = 0;
  const DosStamp stamp = dos_stamp(st.st_mtim.tv_sec);
  area.time = stamp.time;
  area.date = stamp.date;
  constexpr auto kMaxSize = std::numeric_limits<std::uint32_t>::max();
  // Clamped, since a plain cast would wrap: a 5 GiB file would show as 1 GiB.
  area.size = static_cast<std::uint32_t>(
      std::min<std::uintmax_t>(static_cast<std::uintmax_t>(st.st_size), kMaxSize));
  put_transfer_name(area, chosen.dos_name);
  return true;
}

}  // namespace kib
