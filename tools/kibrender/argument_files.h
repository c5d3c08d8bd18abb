// The files named on kibrender's command line, as the viewer's DOS file service.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "console/host/host_files.h"

namespace kib {

// Serves the viewer's file name "n" (a decimal index) from the n-th host path given on the
// command line, so paths of any length and form reach the drawing unchanged.
class ArgumentFiles final : public HostFiles {
 public:
  explicit ArgumentFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override {
    const std::size_t index = std::strtoul(name, nullptr, 10);
    if (index >= paths_.size()) return dos_error::kFileNotFound;
    return HostFiles::open(paths_[index].c_str(), access, handle);
  }

 private:
  std::vector<std::string> paths_;
};

}  // namespace kib
