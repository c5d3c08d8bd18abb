// SPDX-License-Identifier: MIT
#include "shell/shell.h"

#include "shell/menu.h"
#include "shell/pictures/pictures.h"
#include "shell/viewer.h"

namespace kib {
namespace {

// Runs the program from start-up to exit picture. Both entries share start_up and exit_steps, and
// the main menu comes last in each.
constexpr std::uint8_t kPromptRow = 23;  // the row below the exit picture

void start_up(Program& program) {
  acquire_scrollback(program);
  clear_page(program.console.screen);
  program.console.screen.set_cursor(kHiddenCursorRow, 0);
  // Drawn after clear_page, which would otherwise wipe the picture.
  open_scn(program.page());
}

void exit_steps(Program& program) {
  release_scrollback(program);
  clear_page(program.console.screen);
  close_sc(program.page());
  program.console.screen.set_cursor(kPromptRow, 0);
}

}  // namespace

int run_program(Program& program) {
  start_up(program);
  run_main_menu(program);
  exit_steps(program);
  return 0;
}

int run_program_viewing(Program& program, std::string_view dos_name) {
  start_up(program);
  // view_file takes its file from FileName, so the name must be stored first.
  set_text(program.shell.FileName, dos_name);
  view_file(program);
  browse_files(program, dos_name);
  run_main_menu(program);
  exit_steps(program);
  return 0;
}

}  // namespace kib
