// SPDX-License-Identifier: MIT
// What kibrender writes after the last file is drawn with --bin or --state: one writer each,
// in a file of its own. Each answers whether all of its output went out.
#pragma once

#include "shell/viewer.h"

namespace kibrender {

// --bin: the last file's whole picture as an 80-column BIN image on standard output.
bool write_bin(kib::Viewer& viewer);
// --state: the drawing state after the last file, on one line of standard output.
bool write_state(kib::Viewer& viewer);

}  // namespace kibrender
