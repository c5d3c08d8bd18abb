// kibrender: draws art files through the viewer's own drawing code, on a page kept in memory,
// and writes the picture (an 80-column BIN image) or the drawing state to standard output.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/host/host_files.h"
#include "console/memory/memory_console.h"
#include "console/pc/printable_text.h"
#include "shell/shell.h"
#include "shell/viewer.h"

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
    "A file that cannot be opened or read is drawn as kibview draws it, as nothing (or as far\n"
    "as it was read), and named on standard error. The exit status is 0 when every file was\n"
    "drawn and the picture written, 1 otherwise, and 2 for a wrong command line.\n";

// Serves the viewer's file name "n" (a decimal index) from the n-th host path given on the
// command line, opened as it is (no directory is listed to find it), so paths of any length
// and form reach the drawing unchanged. Remembers, for each path, why it could not be drawn
// in full.
class ArgumentFiles final : public kib::HostFiles {
 public:
  explicit ArgumentFiles(std::vector<std::string> paths)
      : paths_(std::move(paths)), problems_(paths_.size()) {}

  kib::DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) override {
    const std::size_t index = std::strtoul(name, nullptr, 10);
    if (index >= paths_.size()) return kib::dos_error::kFileNotFound;
    if (access != kib::kReadAccess) return kib::dos_error::kInvalidAccess;
    const kib::DosError error = open_regular(paths_[index], handle);
    if (error != kib::dos_error::kNone) {
      problems_[index] = why_unopenable(paths_[index]);
    } else {
      open_index_ = index;
    }
    return error;
  }

  // For each path, what went wrong with it, or an empty text.
  const std::vector<std::string>& problems() const { return problems_; }
  const std::vector<std::string>& paths() const { return paths_; }

 protected:
  kib::DosError read_uncached(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                              std::uint16_t& got) override {
    const kib::DosError error = HostFiles::read_uncached(handle, buffer, count, got);
    if (error == kib::dos_error::kReadFault && problems_[open_index_].empty()) {
      problems_[open_index_] = std::string("cannot be read: ") + std::strerror(errno);
    }
    return error;
  }

 private:
  static std::string why_unopenable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
    return "cannot be opened";
  }

  std::vector<std::string> paths_;
  std::vector<std::string> problems_;
  std::size_t open_index_ = 0;  // the path of the file open now (one at a time)
};

bool write_bin(kib::Program& program) {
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
  return std::fwrite(image.data(), 1, image.size(), stdout) == image.size();
}

bool write_state(const kib::Program& program) {
  const kib::RenderState& rs = program.render;
  const kib::EscapeState& es = program.escape;
  return std::printf(
             "row=%d col=%d attr=%d pos=%d used=%d fore=%d back=%d bright=%d blink=%d saved_row=%d "
             "saved_col=%d\n",
             rs.CursorRow, rs.CursorCol, rs.TextAttr & 0xFF, rs.ScrollbackPos, rs.ScrollbackUsed,
             es.AttrFore, es.AttrBack, es.AttrBright, es.AttrBlink, es.SavedRow, es.SavedCol) > 0;
}

// Every file that could not be drawn in full, one line each; true when there were none.
bool report_problems(const ArgumentFiles& files) {
  bool all_drawn = true;
  for (std::size_t k = 0; k < files.paths().size(); ++k) {
    if (files.problems()[k].empty()) continue;
    all_drawn = false;
    std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(files.paths()[k]).c_str(),
                 files.problems()[k].c_str());
  }
  return all_drawn;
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
  auto owned_files =
      std::make_unique<ArgumentFiles>(std::vector<std::string>(argv + 2, argv + argc));
  const ArgumentFiles& files = *owned_files;
  kib::MemoryConsole machine({}, std::move(owned_files));
  kib::Console console = machine.console();
  auto program = std::make_unique<kib::Program>(console);
  kib::acquire_scrollback(*program);
  for (std::size_t index = 0; index < files.paths().size(); ++index) {
    kib::set_text(program->shell.FileName, std::to_string(index));
    kib::draw_file(*program);
    kib::close_view_file(*program);
  }
  const bool written = (mode == "--bin" ? write_bin(*program) : write_state(*program)) &&
                       std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  const bool all_drawn = report_problems(files);
  if (!written) {
    std::fprintf(stderr, "kibrender: cannot write the picture: %s\n", std::strerror(errno));
  }
  return written && all_drawn ? 0 : 1;
}
