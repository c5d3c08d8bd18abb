// SPDX-License-Identifier: MIT
// kibrender: draws art files through the viewer's own drawing code, on a page kept in memory,
// and writes the picture (an 80-column BIN image) or the drawing state to standard output; or
// tells what the files' SAUCE trailers say.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory/memory_console.h"
#include "console/pc/memory_arena.h"
#include "shell/viewer.h"
#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/outputs.h"
#include "tools/kibrender/sauce_output.h"

namespace {

constexpr const char* kUsage = "usage: kibrender --bin|--state|--sauce FILE...";

constexpr const char* kHelp =
    "kibrender draws ANSI art files the way kibview does, without a screen.\n"
    "\n"
    "usage: kibrender --bin FILE...\n"
    "       kibrender --state FILE...\n"
    "       kibrender --sauce FILE...\n"
    "\n"
    "The files are drawn one after another on an 80 x 25 page kept in memory, as a user\n"
    "would view them in turn (colours and a saved cursor carry over from one to the next),\n"
    "with a 65,535-byte scroll-back store, page pause off and display speed 0. A file ends\n"
    "where its SAUCE trailer begins: the trailer is not drawn.\n"
    "\n"
    "  --bin    write the last file's whole picture as an 80-column BIN image (character and\n"
    "           attribute bytes): the rows kept in the scroll-back store, oldest first, then\n"
    "           the 25 rows of the page\n"
    "  --state  print the drawing state after the last file on one line:\n"
    "           row col attr pos used fore back bright blink saved_row saved_col\n"
    "  --sauce  draw nothing; print one JSON object per file, one a line, with what its\n"
    "           SAUCE record says: file, title, author, group, date, datatype, filetype,\n"
    "           tinfo, flags, ice, font, comments; {\"file\": ..., \"sauce\": null} for a\n"
    "           file without one, {\"file\": ..., \"error\": ...} for one that cannot be\n"
    "           read (the exit code is then 1)\n"
    "  --help   show this text\n"
    "\n"
    "A FILE that is not on disk may name an entry of an art pack (ZIP, tar, tar.gz, 7z, RAR,\n"
    "LHA, ...): PACK/ENTRY, where PACK is the longest leading part of FILE that is a file, and\n"
    "ENTRY the entry's path inside the pack or the DOS name kibview lists it by, as in\n"
    "  kibrender --bin art.zip/group/logo.ans     kibrender --bin art.zip/LOGO.ANS\n"
    "The entry is read from the pack as it is drawn; nothing is unpacked to disk.\n"
    "\n"
    "A file that cannot be opened or read is drawn as kibview draws it, as nothing (or as far\n"
    "as it was read), and named on standard error. The exit status is 0 when every file was\n"
    "drawn and the output written, 1 otherwise, and 2 for a wrong command line.\n";

constexpr kibrender::Output kOutputs[] = {
    {"--bin", kibrender::write_bin},
    {"--state", kibrender::write_state},
};

}  // namespace

namespace kibrender {

// Memory for the scroll-back block: the program's own block, which owns all free memory at
// start, first shrinks to the program's image.
kib::BlockRequest scrollback_request(kib::MemoryArena& arena) {
  std::uint16_t largest_left = 0;
  arena.resize(kib::MemoryArena::kPrefix,
               kib::MemoryArena::kSetupSegment - kib::MemoryArena::kPrefix, largest_left);
  return [&arena](std::int32_t bytes) -> std::uint16_t {
    const auto paragraphs = static_cast<std::uint16_t>((bytes + 15) / kib::kParagraphBytes);
    std::uint16_t segment = 0;
    std::uint16_t largest = 0;
    const bool granted = arena.allocate(paragraphs, segment, largest) == kib::dos_error::kNone;
    return granted ? segment : std::uint16_t{0};
  };
}

}  // namespace kibrender

namespace {

const kibrender::Output* output_named(std::string_view option) {
  for (const kibrender::Output& output : kOutputs) {
    if (output.option == option) return &output;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::string_view option = argc >= 2 ? argv[1] : "";
  const kibrender::Output* output = output_named(option);
  if (argc < 3 || (output == nullptr && option != "--sauce")) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  std::vector<std::string> paths(argv + 2, argv + argc);
  if (option == "--sauce") {
    kibrender::ArgumentFiles files(paths);
    const int status = kibrender::print_sauce(files, paths);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      std::fprintf(stderr, "kibrender: cannot write the records: %s\n", std::strerror(errno));
      return 1;
    }
    return status;
  }
  auto owned_files = std::make_unique<kibrender::ArgumentFiles>(paths);
  const kibrender::ArgumentFiles& files = *owned_files;
  kib::MemoryConsole machine({}, std::move(owned_files));
  kib::Console console = machine.console();
  kib::ViewerState fields;
  auto viewer = std::make_unique<kib::Viewer>(console, fields);
  kib::acquire_scrollback(viewer->render, kibrender::scrollback_request(machine.arena()));
  for (std::size_t index = 0; index < paths.size(); ++index) {
    kib::set_text(fields.FileName, std::to_string(index));
    kib::draw_file(*viewer);
    kib::close_view_file(*viewer);
  }
  const bool written =
      output->write(*viewer) && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  const bool all_drawn = kibrender::report_problems(files);
  if (!written) {
    std::fprintf(stderr, "kibrender: cannot write the picture: %s\n", std::strerror(errno));
  }
  return written && all_drawn ? 0 : 1;
}
