// SPDX-License-Identifier: MIT
// A DOS path as a file name or search mask holds it: "SUB\PICS\ART.ANS", "../*.*".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kib {

struct DosPath {
  bool has_drive = false;                // "C:" in front; the host has no drives
  bool from_root = false;                // a separator in front
  std::vector<std::string> directories;  // in order; empty parts ("A\\B") are dropped
  std::string last;  // the file name or pattern after the last separator; may be empty
};

// Either separator, "\" or "/", divides the path.
DosPath parse_dos_path(std::string_view text);

}  // namespace kib
