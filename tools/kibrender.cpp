// kibrender: draws art files through the viewer's own drawing code, on a page kept in memory,
// and writes the picture (an 80-column BIN image) or the drawing state to standard output.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/memory/memory_console.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "tools/argument_files.h"

namespace {

constexpr const char* kUsage = "usage: kibrender --bin|--state FILE...";

constexpr const char* kHelp =
    "kibrender draws ANSI art files the way kibview does, without a screen.\n"
    "\n"
    "usage: kibrender --bin FILE...\n"
    "       kibrender --state FILE...\n"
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
    "  --help   show this text\n"
    "\n"
    "A FILE that is not on disk may name an entry of an art pack (ZIP, tar, tar.gz, 7z, RAR,\n"
    "LHA, ...): PACK/ENTRY, where PACK is the longest leading part of FILE that is a file, and\n"
    "ENTRY the entry's path inside the pack or the DOS name kibview lists it by, as in\n"
    "  kibrender --bin art.zip/group/logo.ans     kibrender --bin art.zip/LOGO.ANS\n"
    "The entry is read from the pack as it is drawn; nothing is unpacked to disk.\n"
    "\n"
    "A file that cannot be opened is drawn as kibview draws it: as nothing.\n";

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

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  const std::string_view mode = argc >= 2 ? argv[1] : "";
  if (argc < 3 || (mode != "--bin" && mode != "--state")) {
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }
  std::vector<std::string> paths(argv + 2, argv + argc);
  const std::size_t file_count = paths.size();
  kib::MemoryConsole machine({}, std::make_unique<kib::ArgumentFiles>(paths));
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
  return 0;
}
