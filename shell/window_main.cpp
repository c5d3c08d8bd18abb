// SPDX-License-Identifier: MIT
// kibview-window: the viewer in a desktop window of its own, which kibview --window runs. It
// takes kibview's command line; standard input may be anything, and the picture left when the
// program ends goes to standard output only when that is a terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "console/archive/pack_reader.h"
#include "console/pc/memory_arena.h"
#include "console/terminal/colour.h"
#include "console/terminal/presenter.h"
#include "console/window/sdl_window.h"
#include "console/window/window_console.h"
#include "pixels/font_choice.h"
#include "pixels/psf_font.h"
#include "shell/command_line.h"
#include "shell/places.h"
#include "shell/shell.h"

namespace {

void say(const std::string& line) {
  std::fprintf(stderr, "kibview: %s\n", line.c_str());
}

// The VGA's own font from console-data, as the window draws it.
std::optional<kib::Font> vga_font() {
  const std::string path = kib::vga_font_path();
  std::error_code ignored;
  if (!std::filesystem::exists(path, ignored)) {
    say("no VGA font found for the window: install console-data (sudo apt-get install "
        "console-data)");
    return std::nullopt;
  }
  kib::FontLoad load = kib::load_psf_font(path, kib::GlyphOrder::kByCode);
  if (!load.font) say(path + ": " + load.error);
  return std::move(load.font);
}

// With KIBVIEW_WINDOW_STATE naming a file, the window's state is written there, one line,
// each time it changes: what the tests read back.
void report_state_changes(kib::window::WindowConsole& machine) {
  const char* path = std::getenv("KIBVIEW_WINDOW_STATE");
  if (path == nullptr || *path == '\0') return;
  machine.on_state_change([file = std::string(path)](const std::string& state) {
    std::ofstream(file, std::ios::trunc) << state << '\n';
  });
}

// The page's rows above the cursor, on the terminal standard output is, when it is one.
void leave_exit_picture(kib::window::WindowConsole& machine) {
  if (::isatty(STDOUT_FILENO) != 1) return;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return;
  const char* term = std::getenv("TERM");
  const char* colorterm = std::getenv("COLORTERM");
  const auto depth = kib::terminal::colour_depth_for(term ? term : "", colorterm ? colorterm : "");
  const std::string picture =
      kib::terminal::exit_picture(machine.page(), machine.rows_above_cursor(), machine.bit7(),
                                  depth, kib::terminal::TerminalSize{size.ws_row, size.ws_col});
  std::fwrite(picture.data(), 1, picture.size(), stdout);
  std::fflush(stdout);
}

int run_in_window(const kib::ViewerRequest& request) {
  kib::PlacePlan plan = kib::plan_places(request.places);
  for (const std::string& message : plan.messages) say(message);
  if (!plan.files) return 1;
  if (std::string why; !kib::enter_planned_directory(plan, why)) {
    say(why);
    return 1;
  }
  std::optional<kib::Font> font = vga_font();
  if (!font) return 1;
  std::string why;
  const std::unique_ptr<kib::window::WindowDevice> device =
      kib::window::open_sdl_window("kibview", why);
  if (!device) {
    say("no display to open a window on (" + why + ")");
    return 1;
  }
  try {
    kib::MemoryArena memory;
    kib::window::WindowConsole machine(*device, {std::move(*font), request.blink}, *plan.files,
                                       memory);
    report_state_changes(machine);
    kib::Console console = machine.console();
    auto program = std::make_unique<kib::Program>(console);
    program->shell.Columns = request.columns;
    const int code = kib::run_planned(*program, plan);
    leave_exit_picture(machine);
    return code;
  } catch (const std::exception& error) {
    say(error.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char** argv) {
  kib::read_time_zone_once();
  const kib::ViewerRequest request = kib::read_viewer_command_line(argc, argv);
  if (const auto status = kib::answer_without_viewing(request)) return *status;
  return run_in_window(request);
}
