// kibrender: draws art files through the viewer's own drawing code, on a page kept in memory,
// and writes the picture (an 80-column BIN image, a PNG image or UTF-8 text) or the drawing
// state.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory/memory_console.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/picture_outputs.h"

namespace {

constexpr const char* kUsage =
    "usage: kibrender --bin|--state FILE...\n"
    "       kibrender --png [-o OUT.png | --outdir DIR [-j N]] [--font FILE] [--cell-width 8|9]\n"
    "                 [--scale N] [--ice] FILE...\n"
    "       kibrender --utf8 [-o OUT | --outdir DIR [-j N]] [--colors 16|256] [--ice] FILE...";

constexpr const char* kHelp =
    "kibrender draws ANSI art files the way kibview does, without a screen.\n"
    "\n"
    "usage: kibrender --bin FILE...\n"
    "       kibrender --state FILE...\n"
    "       kibrender --png [OPTIONS] FILE...\n"
    "       kibrender --utf8 [OPTIONS] FILE...\n"
    "\n"
    "The files are drawn one after another on an 80 x 25 page kept in memory, as a user\n"
    "would view them in turn (colours and a saved cursor carry over from one to the next),\n"
    "with a 65,535-byte scroll-back store, page pause off and display speed 0.\n"
    "\n"
    "  --bin    write the last file's whole picture as an 80-column BIN image (character and\n"
    "           attribute bytes): the rows kept in the scroll-back store, oldest first, then\n"
    "           the 25 rows of the page\n"
    "  --state  print the drawing state after the last file on one line:\n"
    "           row col attr pos used fore back bright blink saved_row saved_col\n"
    "  --png    write the last file's whole picture (every row that scrolled off the page,\n"
    "           then the page, without dark rows at the end) as a 16-colour PNG image in the\n"
    "           VGA font of console-data\n"
    "  --utf8   write the same picture as UTF-8 text with colour sequences, for `cat`\n"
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
    "A file that cannot be opened is drawn as kibview draws it: as nothing. --bin and --png\n"
    "do not write to a terminal.\n";

void write_bin(kib::Program& program) {
  const kib::RenderState& rs = program.render;
  const std::span<std::uint8_t> block = program.console.memory.block(rs.ScrollbackBuffer);
  std::vector<std::uint8_t> image;
  const std::int32_t stored =
      rs.ScrollbackUsed == 1 ? (rs.ScrollbackSize - rs.ScrollbackPos) / kib::kLineRecordStep : 0;
  for (std::int32_t n = 1; n <= stored; ++n) {
    const std::int32_t record_top = rs.ScrollbackSize - kib::kLineRecordStep * (n - 1);
    for (int j = 0; j < kib::kRowBytes; ++j) image.push_back(block[record_top - j]);
  }
  image.insert(image.end(), program.page().begin(), program.page().end());
  std::fwrite(image.data(), 1, image.size(), stdout);
}

void write_state(const kib::Program& program) {
  const kib::RenderState& rs = program.render;
  const kib::EscapeState& es = program.escape;
  std::printf(
      "row=%d col=%d attr=%d pos=%d used=%d fore=%d back=%d bright=%d blink=%d saved_row=%d "
      "saved_col=%d\n",
      rs.CursorRow, rs.CursorCol, rs.TextAttr & 0xFF, rs.ScrollbackPos, rs.ScrollbackUsed,
      es.AttrFore, es.AttrBack, es.AttrBright, es.AttrBlink, es.SavedRow, es.SavedCol);
}

bool refuses_terminal() {
  if (isatty(STDOUT_FILENO) != 1) return false;
  std::fputs("kibrender: will not write a binary image to a terminal: redirect the output\n",
             stderr);
  return true;
}

int run_engine_outputs(std::string_view mode, std::vector<std::string> paths) {
  if (mode == "--bin" && refuses_terminal()) return kib::kExitUsage;
  const std::size_t file_count = paths.size();
  kib::MemoryConsole machine({}, std::make_unique<kib::ArgumentFiles>(std::move(paths)));
  kib::Console console = machine.console();
  auto program = std::make_unique<kib::Program>(console);
  kib::acquire_scrollback(*program);
  for (std::size_t index = 0; index < file_count; ++index) {
    kib::set_text(program->shell.FileName, std::to_string(index));
    kib::draw_file(*program);
    kib::close_view_file(*program);
  }
  if (mode == "--bin") {
    write_bin(*program);
  } else {
    write_state(*program);
  }
  return kib::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kHelp, stdout);
    return kib::kExitOk;
  }
  const std::string_view mode = argc >= 2 ? argv[1] : "";
  if (mode == "--png" || mode == "--utf8") {
    std::string error;
    const auto options = kib::parse_picture_options(
        mode == "--png" ? kib::PictureFormat::kPng : kib::PictureFormat::kUtf8,
        std::span<char* const>(argv + 2, argv + argc), error);
    if (!options) {
      std::fprintf(stderr, "kibrender: %s\n%s\n", error.c_str(), kUsage);
      return kib::kExitUsage;
    }
    return kib::run_picture_outputs(*options);
  }
  if (argc < 3 || (mode != "--bin" && mode != "--state")) {
    std::fprintf(stderr, "%s\n", kUsage);
    return kib::kExitUsage;
  }
  return run_engine_outputs(mode, std::vector<std::string>(argv + 2, argv + argc));
}
