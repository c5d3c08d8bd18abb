// SPDX-License-Identifier: MIT
// What kibrender writes after the last file is drawn: one writer per output option, each in a
// file of its own.
#pragma once

#include <string_view>

#include "shell/viewer.h"

namespace kibrender {

// --bin: the last file's whole picture as an 80-column BIN image on standard output.
bool write_bin(kib::Viewer& viewer);
// --state: the drawing state after the last file, on one line of standard output.
bool write_state(kib::Viewer& viewer);

// Each writer answers whether all of its output went out.
struct Output {
  std::string_view option;
  bool (*write)(kib::Viewer& viewer);
};

}  // namespace kibrender
