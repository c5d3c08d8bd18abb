// The program's entry: start-up, the main menu loop and the exit steps.
#pragma once

#include "shell/program.h"

namespace kib {

// Asks for the scroll-back block, 65,535 bytes first and 1,024 less after each refusal, down to
// 2,047; with none, ScrollbackBuffer stays 0 and ScrollbackSize ends at 1,023.
void acquire_scrollback(Program& program);
// Gives the scroll-back block back, when there is one.
void release_scrollback(Program& program);

}  // namespace kib
