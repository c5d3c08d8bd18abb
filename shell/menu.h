// SPDX-License-Identifier: MIT
// The main menu with its two settings, the file list, and the key hints above every list.
#pragma once

#include <string_view>

#include "shell/program.h"

namespace kib {

// Shows the main menu again and again until it is left with ESC, or until it cannot be
// shown at all for want of memory.
void run_main_menu(Program& program);

// The three item texts, rebuilt from the settings.
void build_menu_items(Program& program);
// What choosing MenuChoice does: the file list, the page-pause switch, the next speed.
void act_on_menu_choice(Program& program);

// The file list of the current directory until it is left without ENTER; ENTER views the
// file under the bar and brings the list back. The first list has the bar on `start_on` when
// that name is listed.
void browse_files(Program& program, std::string_view start_on = {});

// "ESC = exit" in columns 0-9 and "ENTER = select" in columns 65-78 of row 0, in 70h.
void show_status_line(Program& program);

}  // namespace kib
