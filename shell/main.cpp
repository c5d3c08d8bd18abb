// SPDX-License-Identifier: MIT
// kibview: the ANSI art viewer, full-screen in the terminal it is started from.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/archive/pack_reader.h"
#include "console/pc/memory_arena.h"
#include "console/pc/printable_text.h"
#include "console/terminal/colour.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_session.h"
#include "shell/places.h"
#include "shell/shell.h"

namespace {

constexpr const char* kHelp =
    "kibview shows ANSI art on an 80 x 25 colour text screen in this terminal.\n"
    "\n"
    "usage: kibview [--] [PLACE...]\n"
    "       kibview --help | --version\n"
    "\n"
    "It lists the files of a place and draws the one chosen, as a PC would. A PLACE is:\n"
    "  (none)       the current directory\n"
    "  a directory  its files\n"
    "  an art pack  its files at any depth (ZIP, tar, tar.gz, .bz2, .xz, .zst, 7z, RAR,\n"
    "               LHA/LZH, ISO 9660), read in place and never unpacked to disk\n"
    "  a file       drawn at once; then the list of its directory, the bar on it\n"
    "  several      exactly the plain files among them, in the order given\n"
    "A pack is known by its content, whatever its name.\n"
    "\n"
    "Keys: arrows, Home, End, PgUp, PgDn and initial letters move the bar; ENTER chooses;\n"
    "ESC goes back, and on the main menu ends the program; any key stops a drawing; after\n"
    "a drawing Up brings back the lines that scrolled off. The mouse moves the bar and a\n"
    "click chooses. The terminal must be at least 80 x 25.\n";

void say(const std::string& line) {
  std::fprintf(stderr, "kibview: %s\n", line.c_str());
}

int run_viewer(kib::PlacePlan plan) {
  for (const std::string& message : plan.messages) say(message);
  if (!plan.files) return 1;
  if (const auto reason = kib::terminal::terminal_unusable_reason()) {
    say(*reason);
    return 1;
  }
  if (std::string why; !kib::enter_planned_directory(plan, why)) {
    say(why);
    return 1;
  }
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  const auto depth = kib::terminal::colour_depth_for(term ? term : "", colorterm ? colorterm : "");
  try {
    kib::MemoryArena memory;
    kib::terminal::TerminalConsole machine(depth, *plan.files, memory);
    kib::Console console = machine.console();
    auto program = std::make_unique<kib::Program>(console);
    const int code = kib::run_planned(*program, plan);
    machine.finish();
    return code;
  } catch (const kib::terminal::TerminalGone&) {
    return kib::terminal::kTerminalGoneStatus;
  } catch (const std::exception& error) {
    say(error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  kib::read_time_zone_once();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::printf("kibview %s\n", KIB_VERSION);
    return 0;
  }
  std::vector<std::string> places;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
      say("unknown option '" + kib::printable_text(argument) + "' (see kibview --help)");
      return 2;
    } else {
      places.emplace_back(argument);
    }
  }
  return run_viewer(kib::plan_places(places));
}
