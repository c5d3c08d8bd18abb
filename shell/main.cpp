// SPDX-License-Identifier: MIT
// kibview: the ANSI art viewer, full-screen in the terminal it is started from.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Turns the command line into a run and its exit status. main lets help, version and faults end
// the program first, then either hands over to the window program or plans the places and views
// them in this terminal. run_viewer checks the plan, the terminal and the directory before it
// builds the console, so those failures are told on standard error without one.
void say(const std::string& line) {
  std::fprintf(stderr, "kibview: %s\n", line.c_str());
}

// The plan has to live as long as the machine, which is given *plan.files while the plan keeps
// ownership.
int run_viewer(kib::PlacePlan plan, const kib::ViewerRequest& request) {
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
  // An unset variable comes back as null and is passed on as an empty string.
  const auto depth = kib::terminal::colour_depth_for(term ? term : "", colorterm ? colorterm : "");
  try {
    kib::MemoryArena memory;
    kib::terminal::TerminalConsole machine(depth, *plan.files, memory);
    machine.set_blinking(request.blink);
    kib::Console console = machine.console();
    auto program = std::make_unique<kib::Program>(console);
    program->shell.Columns = request.columns;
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

// kibview --window runs the window program, which draws the same screen in a window of its
// own: SDL2 is loaded by that program alone. It lies beside kibview in the build tree and in
// its own directory where it is installed.
int run_window_program(char** argv) {
#ifdef KIB_WINDOW_FROM_BINDIR
  std::string self(4096, '\0');
  // readlink writes no terminating zero: its result is the length the string is cut to below.
  const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
  if (length <= 0) {
    say(std::string("cannot find the window program: ") + std::strerror(errno));
    return 1;
  }
  self.resize(static_cast<std::size_t>(length));
  const std::string directory = self.substr(0, self.rfind('/') + 1);
  for (const std::string& program :
       {directory + "kibview-window", directory + KIB_WINDOW_FROM_BINDIR}) {
    // A candidate that is missing or not executable lets the loop try the next. execv returns only
    // on failure, so the lines after it are the error path, and the other candidate is not tried
    // then. argv goes over unchanged, so the window program is given the same options.
    if (::access(program.c_str(), X_OK) == 0) {
      ::execv(program.c_str(), argv);
      say("cannot run " + program + ": " + std::strerror(errno));
      return 1;
    }
  }
  say("the window program is missing: " + directory + KIB_WINDOW_FROM_BINDIR);
  return 1;
#else
  static_cast<void>(argv);
  say("--window is not in this kibview: it was built without SDL2 (libsdl2-dev)");
  return 1;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  kib::read_time_zone_once();
  const kib::ViewerRequest request = kib::read_viewer_command_line(argc, argv);
  if (const auto status = kib::answer_without_viewing(request)) return *status;
  if (request.window) return run_window_program(argv);
  return run_viewer(kib::plan_places(request.places), request);
}
