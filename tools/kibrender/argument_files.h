// SPDX-License-Identifier: MIT
// The files kibrender draws: the viewer's file name "n" (a decimal index) opens the n-th host
// path given on the command line, as it is (no directory is listed to find it), so paths of
// any length and form reach the drawing unchanged. For each path it remembers why it could
// not be drawn in full.
#pragma once

#include <string>
#include <vector>

#include "console/host/host_files.h"

namespace kibrender {

class ArgumentFiles final : public kib::HostFiles {
 public:
  explicit ArgumentFiles(std::vector<std::string> paths)
      : paths_(std::move(paths)), problems_(paths_.size()) {}

  kib::DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override;

  const std::vector<std::string>& paths() const { return paths_; }
  // For each path, what went wrong with it, or an empty text.
  const std::vector<std::string>& problems() const { return problems_; }

 protected:
  kib::DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                              std::uint16_t& got) override;

 private:
  std::vector<std::string> paths_;
  std::vector<std::string> problems_;
  std::size_t open_index_ = 0;  // the path of the file open now (one at a time)
};

// Names each path that could not be drawn in full, one line on standard error each; true
// when there was none.
bool report_problems(const ArgumentFiles& files);

}  // namespace kibrender
