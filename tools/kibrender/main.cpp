// SPDX-License-Identifier: MIT
// kibrender: draws art files through the viewer's own drawing code, on a page kept in memory,
// and writes the picture (an 80-column BIN image, a PNG image or UTF-8 text) or the drawing
// state; or tells what the files' SAUCE trailers say.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory/memory_console.h"
#include "shell/viewer.h"
#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/drawn_picture.h"
#include "tools/kibrender/outputs.h"
#include "tools/kibrender/picture_outputs.h"
#include "tools/kibrender/sauce_output.h"

namespace {

constexpr const char* kUsage =
    "usage: kibrender --bin|--state|--sauce FILE...\n"
    "       kibrender --png [-o OUT.png | --outdir DIR [-j N]] [--font FILE] [--cell-width 8|9]\n"
    "                 [--scale N] [--ice] FILE...\n"
    "       kibrender --utf8 [-o OUT | --outdir DIR [-j N]] [--colors 16|256] [--ice] FILE...";

constexpr const char* kHelp =
    "kibrender draws ANSI art files the way kibview does, without a screen.\n"
    "\n"
    "usage: kibrender --bin FILE...\n"
    "       kibrender --state FILE...\n"
    "       kibrender --sauce FILE...\n"
    "       kibrender --png [OPTIONS] FILE...\n"
    "       kibrender --utf8 [OPTIONS] FILE...\n"
    "\n"
    "The files are drawn one after another on an 80 x 25 page kept in memory, as a user\n"
    "would view them in turn (a saved cursor carries over from one to the next; each starts\n"
    "in the normal colours), with a 65,535-byte scroll-back store, page pause off and display\n"
    "speed 0. A file ends where its SAUCE trailer begins, or at a Ctrl-Z before it.\n"
    "\n"
    "  --bin    write the last file's whole picture as an 80-column BIN image (character and\n"
    "           attribute bytes): the rows kept in the scroll-back store, oldest first, then\n"
    "           the 25 rows of the page\n"
    "  --state  print the drawing state after the last file on one line:\n"
    "           row col attr pos used fore back bright blink saved_row saved_col fg_rgb bg_rgb\n"
    "  --png    write the last file's whole picture (every row that scrolled off the page,\n"
    "           then the page, without dark rows at the end) as a PNG image in the VGA font\n"
    "           of console-data: 16 colours, or as many as its true colours need\n"
    "  --utf8   write the same picture as UTF-8 text with colour sequences, for `cat`\n"
    "  --sauce  draw nothing; print one JSON object per file, one a line, with what its\n"
    "           SAUCE record says: file, title, author, group, date, datatype, filetype,\n"
    "           tinfo, flags, ice, font, comments; {\"file\": ..., \"sauce\": null} for a\n"
    "           file without one, {\"file\": ..., \"error\": ...} for one that cannot be\n"
    "           read (the exit code is then 1)\n"
    "  --help   show this text\n"
    "\n"
    "Options of --png and --utf8:\n"
    "  -o OUT          write to OUT instead of standard output\n"
    "  --outdir DIR    convert every FILE on its own into DIR/NAME.png or DIR/NAME.txt\n"
    "  -j N            with --outdir, convert N files at a time (default: one per core)\n"
    "  --ice           bit 7 of the attribute is a bright background, for files without a\n"
    "                  SAUCE record (a record says so itself)\n"
    "  --font FILE     (--png) a PSF1 or PSF2 font of 8 x 16 glyphs, gzipped or not\n"
    "  --cell-width 9  (--png) the VGA's 9-pixel cells\n"
    "  --scale N       (--png) each pixel N x N times, 1 to 4\n"
    "  --colors N      (--utf8) 16 or 256 colours instead of 24-bit colour\n"
    "\n"
    "A FILE that is not on disk may name an entry of an art pack (ZIP, tar, tar.gz, 7z, RAR,\n"
    "LHA, ...): PACK/ENTRY, where PACK is the longest leading part of FILE that is a file, and\n"
    "ENTRY the entry's path inside the pack or the DOS name kibview lists it by, as in\n"
    "  kibrender --bin art.zip/group/logo.ans     kibrender --bin art.zip/LOGO.ANS\n"
    "The entry is read from the pack as it is drawn; nothing is unpacked to disk.\n"
    "\n"
    "With --outdir, a PACK itself converts each of its entries.\n"
    "\n"
    "A file that cannot be opened or read is drawn as kibview draws it, as nothing (or as far\n"
    "as it was read), and named on standard error; the exit status is then 1. --bin and\n"
    "--png do not write to a terminal.\n";

constexpr kibrender::Output kOutputs[] = {
    {"--bin", kibrender::write_bin},
    {"--state", kibrender::write_state},
};

}  // namespace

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
    return kibrender::kExitOk;
  }
  const std::string_view mode = argc >= 2 ? argv[1] : "";
  if (mode == "--png" || mode == "--utf8") {
    std::string error;
    const auto options = kibrender::parse_picture_options(
        mode == "--png" ? kibrender::PictureFormat::kPng : kibrender::PictureFormat::kUtf8,
        std::span<char* const>(argv + 2, argv + argc), error);
    if (!options) {
      std::fprintf(stderr, "kibrender: %s\n%s\n", error.c_str(), kUsage);
      return kibrender::kExitUsage;
    }
    return kibrender::run_picture_outputs(*options);
  }
  const kibrender::Output* output = output_named(mode);
  if (argc < 3 || (output == nullptr && mode != "--sauce")) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kibrender::kExitUsage;
  }
  if (mode == "--bin" && isatty(STDOUT_FILENO) == 1) {
    std::fputs("kibrender: will not write a BIN image to a terminal: redirect the output\n",
               stderr);
    return kibrender::kExitUsage;
  }
  std::vector<std::string> paths(argv + 2, argv + argc);
  if (mode == "--sauce") {
    kibrender::ArgumentFiles files(paths);
    const int status = kibrender::print_sauce(files, paths);
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      std::fprintf(stderr, "kibrender: cannot write the records: %s\n", std::strerror(errno));
      return kibrender::kExitFailed;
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
  return written && all_drawn ? kibrender::kExitOk : kibrender::kExitFailed;
}
