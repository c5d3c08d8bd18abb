// SPDX-License-Identifier: MIT
// kibrender --sauce: what the SAUCE trailer of each file says, one JSON object a line.
#pragma once

#include <string>
#include <vector>

#include "tools/kibrender/argument_files.h"

namespace kibrender {

// Prints a line for each of the files' arguments, in order; one that cannot be opened or read
// gets the reason the drawing modes give. Returns the exit code: 1 when a file could not be
// read, else 0.
int print_sauce(ArgumentFiles& files);

}  // namespace kibrender
