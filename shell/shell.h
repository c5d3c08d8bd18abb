// SPDX-License-Identifier: MIT
// The program's entry: start-up, the main menu loop and the exit steps.
#pragma once

#include <string_view>

#include "shell/program.h"

namespace kib {

// The whole run on the program's console: start-up, title picture, main menu until ESC, exit
// picture with the cursor at row 23, column 0. Returns the program's return code, 0.
int run_program(Program& program);

// The run for one file named on the command line: start-up and title picture, then the
// viewing of `dos_name`, as if chosen from the file list; then that list, with the bar on
// the file, and the main menu once the list is left; the exit as always. Returns 0.
int run_program_viewing(Program& program, std::string_view dos_name);

// The viewer's scroll-back block, from the pick lists' memory blocks.
void acquire_scrollback(Program& program);
// Gives the scroll-back block back, when there is one.
void release_scrollback(Program& program);

}  // namespace kib
