// SPDX-License-Identifier: MIT
// The files kibrender draws: the viewer's file name "n" (a decimal index) opens the n-th host
// path given on the command line, so paths of any length and form reach the drawing unchanged.
#pragma once

#include <string>
#include <vector>

#include "console/host/host_files.h"

namespace kibrender {

class ArgumentFiles final : public kib::HostFiles {
 public:
  explicit ArgumentFiles(std::vector<std::string> paths) : paths_(std::move(paths)) {}

  kib::DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;

 private:
  std::vector<std::string> paths_;
};

}  // namespace kibrender
