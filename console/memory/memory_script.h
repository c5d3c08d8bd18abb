// SPDX-License-Identifier: MIT
// The end of a memory console's script: thrown when the program waits for input and no
// scripted step is left, so a test never hangs.
#pragma once

#include <stdexcept>

namespace kib {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the program waits for input and the script has ended") {}
};

}  // namespace kib
