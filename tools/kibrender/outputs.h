// SPDX-License-Identifier: MIT
// What kibrender writes after the last file is drawn: one writer per output option, each in a
// file of its own.
#pragma once

#include <string_view>

#include "shell/program.h"

namespace kibrender {

// --bin: the last file's whole picture as an 80-column BIN image on standard output.
void write_bin(kib::Program& program);
// --state: the drawing state after the last file, on one line of standard output.
void write_state(kib::Program& program);

struct Output {
  std::string_view option;
  void (*write)(kib::Program& program);
};

}  // namespace kibrender
