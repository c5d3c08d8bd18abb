// SPDX-License-Identifier: MIT
// kibview: the ANSI art viewer, full-screen in the terminal it is started from.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string_view>

#include "console/host/host_files.h"
#include "console/pc/memory_arena.h"
#include "console/pc/printable_text.h"
#include "console/terminal/colour.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_session.h"
#include "shell/shell.h"

namespace {

constexpr const char* kHelp =
    "kibview shows ANSI art on an 80 x 25 colour text screen in this terminal.\n"
    "\n"
    "usage: kibview\n"
    "       kibview --help | --version\n"
    "\n"
    "It lists the files of the current directory and draws the one chosen, as a PC would.\n"
    "Keys: arrows, Home, End, PgUp, PgDn and initial letters move the bar; ENTER chooses;\n"
    "ESC goes back, and on the main menu ends the program; any key stops a drawing; after\n"
    "a drawing Up brings back the lines that scrolled off. The mouse moves the bar and a\n"
    "click chooses. The terminal must be at least 80 x 25.\n";

int run_viewer() {
  if (const auto reason = kib::terminal::terminal_unusable_reason()) {
    std::fprintf(stderr, "kibview: %s\n", reason->c_str());
    return 1;
  }
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  const auto depth = kib::terminal::colour_depth_for(term ? term : "", colorterm ? colorterm : "");
  try {
    kib::HostFiles files;
    kib::MemoryArena memory;
    kib::terminal::TerminalConsole machine(depth, files, memory);
    kib::Console console = machine.console();
    auto program = std::make_unique<kib::Program>(console);
    const int code = kib::run_program(*program);
    machine.finish();
    return code;
  } catch (const kib::terminal::TerminalGone&) {
    return kib::terminal::kTerminalGoneStatus;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kibview: %s\n", error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return run_viewer();
  const std::string_view argument = argv[1];
  if (argc == 2 && argument == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && argument == "--version") {
    std::printf("kibview %s\n", KIB_VERSION);
    return 0;
  }
  std::fprintf(stderr, "kibview: takes no arguments, got '%s' (see kibview --help)\n",
               kib::printable_text(argument).c_str());
  return 2;
}
