// SPDX-License-Identifier: MIT
#include "tools/kibrender/argument_files.h"

#include <cstdlib>

namespace kibrender {

kib::DosError ArgumentFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  const std::size_t index = std::strtoul(name, nullptr, 10);
  if (index >= paths_.size()) return kib::dos_error::kFileNotFound;
  return HostFiles::open(paths_[index].c_str(), access, handle);
}

}  // namespace kibrender
