// SPDX-License-Identifier: MIT
// kibrender: draws art files through the viewer's own drawing code, on a page kept in memory,
// and writes the picture (an 80-column BIN image, a PNG image or UTF-8 text) or the drawing
// state; or tells what the files' SAUCE trailers say.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "console/archive/pack_reader.h"
#include "console/memory/memory_console.h"
#include "console/translate/translating_files.h"
#include "shell/viewer.h"
#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/command_line.h"
#include "tools/kibrender/drawn_picture.h"
#include "tools/kibrender/outputs.h"
#include "tools/kibrender/picture_outputs.h"
#include "tools/kibrender/sauce_output.h"

namespace {

using kibrender::Mode;
using kibrender::PictureOptions;

// Runs one command from its words to its exit status. main() answers help, version and faults
// itself, then picks by mode: the picture outputs, the SAUCE records, or draw_and_write() for
// --bin and --state. Both helpers here flush standard output and test it before they return, so
// output that could not be written turns into kExitFailed. A refused command line gives
// kExitUsage.
int print_sauce_records(const PictureOptions& options) {
  kibrender::ArgumentFiles files(options.files, options.max_bytes);
  const int status = kibrender::print_sauce(files);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "kibrender: cannot write the records: %s\n", std::strerror(errno));
    return kibrender::kExitFailed;
  }
  return status;
}

// --bin and --state: every file drawn in turn, then the one output.
int draw_and_write(Mode mode, const PictureOptions& options) {
  // Refused before any file is drawn; --state prints a line of text and may go to a terminal.
  if (mode == Mode::kBin && isatty(STDOUT_FILENO) == 1) {
    std::fputs("kibrender: will not write a BIN image to a terminal: redirect the output\n",
               stderr);
    return kibrender::kExitUsage;
  }
  auto owned_files = std::make_unique<kibrender::ArgumentFiles>(options.files, options.max_bytes);
  // Taken before the pointer is moved away: the console then owns the object, and this reference
  // stays good for the reports as long as machine lives.
  const kibrender::ArgumentFiles& files = *owned_files;
  kib::MemoryConsole machine({}, std::make_unique<kib::TranslatingFiles>(std::move(owned_files)));
  kib::Console console = machine.console();
  kib::ViewerState fields;
  fields.Columns = options.columns;
  // One viewer serves all the files, so state such as a saved cursor carries over from one to the
  // next.
  auto viewer = std::make_unique<kib::Viewer>(console, fields);
  kib::acquire_scrollback(viewer->render, kibrender::scrollback_request(machine.arena()));
  for (std::size_t index = 0; index < options.files.size(); ++index) {
    // A FILE is opened by its place in the list: the first as "0", the second as "1".
    kib::set_text(fields.FileName, std::to_string(index));
    kib::draw_file(*viewer);
    kib::close_view_file(*viewer);
  }
  const auto write = mode == Mode::kBin ? kibrender::write_bin : kibrender::write_state;
  // Output is buffered, so a full disk may show only at the flush; ferror also catches an earlier
  // failed write.
  const bool written = write(*viewer) && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  kibrender::report_notes(files);
  // Called before the result is combined with written, so that problems are named even when the
  // write failed.
  const bool all_drawn = kibrender::report_problems(files);
  if (!written) {
    std::fprintf(stderr, "kibrender: cannot write the picture: %s\n", std::strerror(errno));
  }
  return written && all_drawn ? kibrender::kExitOk : kibrender::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  kib::read_time_zone_once();
  namespace options = kib::options;
  const kibrender::Request request = kibrender::read_command_line(argc, argv);
  switch (request.asked) {
    case options::Asked::kHelp:
      return options::write_out("kibrender", kibrender::help_text()) ? kibrender::kExitOk
                                                                     : kibrender::kExitFailed;
    case options::Asked::kVersion:
      return options::write_out("kibrender", "kibrender " KIB_VERSION "\n")
                 ? kibrender::kExitOk
                 : kibrender::kExitFailed;
    case options::Asked::kFault: {
      const std::string_view usage = kibrender::usage_text();
      // A string_view need not end in a null, so its length goes along as the precision, which
      // printf takes as an int.
      std::fprintf(stderr, "kibrender: %s\n%.*s", request.fault.c_str(),
                   static_cast<int>(usage.size()), usage.data());
      return kibrender::kExitUsage;
    }
    case options::Asked::kRun:
      break;
  }
  switch (request.mode) {
    case Mode::kPng:
    case Mode::kUtf8:
      return kibrender::run_picture_outputs(request.options);
    case Mode::kSauce:
      return print_sauce_records(request.options);
    case Mode::kBin:
    case Mode::kState:
    // Does not get this far: read_command_line() has already made a missing mode a fault.
    case Mode::kNone:
      break;
  }
  return draw_and_write(request.mode, request.options);
}
