// SPDX-License-Identifier: MIT
// kibrender --sauce: what the SAUCE trailer of each file says, one JSON object a line.
#pragma once

#include <string>
#include <vector>

#include "console/dosfile.h"

namespace kibrender {

// Prints a line for each argument, in order, opening the n-th through `files` by the name "n".
// Returns the exit code: 1 when a file could not be read, else 0.
int print_sauce(kib::DosFiles& files, const std::vector<std::string>& arguments);

}  // namespace kibrender
