// SPDX-License-Identifier: MIT
#include "shell/command_line.h"

#include <cstdio>

#include "console/screen.h"
#include "options/command_line.h"

namespace kib {
namespace {

// Turns the program's arguments into a ViewerRequest and answers those that need no viewer.
// read_viewer_command_line binds the options to the request's fields, parses, and records what was
// asked along with any fault; answer_without_viewing then prints the help, the version or the
// fault and gives an exit status, or gives none when the viewer is to run.
constexpr const char* kHelp =
    "kibview shows ANSI art on an 80 x 25 colour text screen in this terminal.\n"
    "\n"
    "usage: kibview [--window] [--blink on|off] [--columns N] [--] [PLACE...]\n"
    "       kibview -h|--help | -V|--version\n"
    "\n"
    "It lists the files of a place and draws the one chosen, as a PC would. A PLACE is:\n"
    "  (none)       the current directory\n"
    "  a directory  its files\n"
    "  an art pack  its files at any depth (ZIP, tar, tar.gz, .bz2, .xz, .zst, 7z, RAR,\n"
    "               LHA/LZH, ISO 9660), read in place and never unpacked to disk\n"
    "  a file       drawn at once; then the list of its directory, the bar on it\n"
    "  PACK/ENTRY   an entry of a pack, by its path in the pack or the DOS name it is\n"
    "               listed by: drawn at once; then the pack's list, the bar on it\n"
    "  several      exactly the plain files among them, in the order given\n"
    "A pack is known by its content, whatever its name.\n"
    "\n"
    "Options:\n"
    "  --window       show the screen in a desktop window of its own, in the VGA's own font,\n"
    "                 colours and cells, at the largest whole scale that fits; F11 or\n"
    "                 Alt-Enter toggles full screen\n"
    "  --blink on|off with off, blinking cells stay in their visible phase\n"
    "  --columns N    draw every file on a page N columns wide, 80 to 1000, whatever its\n"
    "                 SAUCE record says (a text file's record may ask for more than 80)\n"
    "  -h, --help     show this text\n"
    "  -V, --version  show the version\n"
    "  --             what follows is a PLACE, even when it starts with -\n"
    "\n"
    "Keys: arrows, Home, End, PgUp, PgDn and initial letters move the bar; ENTER chooses;\n"
    "ESC goes back, and on the main menu ends the program; any key stops a drawing; after\n"
    "a drawing Up brings back the lines that scrolled off. The mouse moves the bar and a\n"
    "click chooses. The terminal must be at least 80 x 25.\n";

// Every option kibview takes, besides help and version.
void declare(CLI::App& app, ViewerRequest& request) {
  // The limits come from the screen constants, while the help text spells them out as 80 to 1000;
  // a change to either must be made in both.
  app.add_option("--columns", request.columns)
      ->transform(options::whole_number(kScreenCols, kMaxScreenCols));
  app.add_flag("--window", request.window);
  app.add_option_function<std::string>(
         "--blink", [&request](const std::string& when) { request.blink = when == "on"; })
      ->check(options::one_of({"on", "off"}));
  // A name without leading dashes makes this CLI11's positional argument, which collects the
  // places.
  app.add_option("PLACE", request.places);
}

}  // namespace

ViewerRequest read_viewer_command_line(int argc, const char* const* argv) {
  ViewerRequest request;
  options::CommandLine command_line;
  // The options must be declared before read parses, since parsing writes straight into request
  // through them.
  declare(command_line.app(), request);
  const options::Reading reading = command_line.read(argc, argv);
  request.asked = reading.asked;
  request.fault = reading.fault;
  return request;
}

// Gives 0 when the text was written, 1 when writing it failed and 2 for a bad command line;
// nullopt tells the caller to go on and view.
std::optional<int> answer_without_viewing(const ViewerRequest& request) {
  switch (request.asked) {
    case options::Asked::kHelp:
      return options::write_out("kibview", kHelp) ? 0 : 1;
    case options::Asked::kVersion:
      // KIB_VERSION must expand to a string literal, because it is joined to its neighbours at
      // compile time.
      return options::write_out("kibview", "kibview " KIB_VERSION "\n") ? 0 : 1;
    case options::Asked::kFault:
      // Faults go to stderr, which keeps them out of redirected output.
      std::fprintf(stderr, "kibview: %s (see kibview --help)\n", request.fault.c_str());
      return 2;
    case options::Asked::kRun:
      break;
  }
  return std::nullopt;
}

}  // namespace kib
