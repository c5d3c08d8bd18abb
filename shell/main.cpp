// SPDX-License-Identifier: MIT
// kibview: the ANSI art viewer, full-screen in the terminal it is started from.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "console/archive/pack_reader.h"
#include "console/pc/memory_arena.h"
#include "console/terminal/colour.h"
#include "console/terminal/terminal_console.h"
#include "console/terminal/terminal_session.h"
#include "shell/command_line.h"
#include "shell/places.h"
#include "shell/shell.h"

namespace {

void say(const std::string& line) {
  std::fprintf(stderr, "kibview: %s\n", line.c_str());
}

int run_viewer(kib::PlacePlan plan, std::int16_t columns) {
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
    program->shell.Columns = columns;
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
  const kib::ViewerRequest request = kib::read_viewer_command_line(argc, argv);
  switch (request.asked) {
    case kib::options::Asked::kHelp:
      return kib::options::write_out("kibview", kib::viewer_help_text()) ? 0 : 1;
    case kib::options::Asked::kVersion:
      return kib::options::write_out("kibview", "kibview " KIB_VERSION "\n") ? 0 : 1;
    case kib::options::Asked::kFault:
      say(request.fault + " (see kibview --help)");
      return 2;
    case kib::options::Asked::kRun:
      break;
  }
  return run_viewer(kib::plan_places(request.places), request.columns);
}
