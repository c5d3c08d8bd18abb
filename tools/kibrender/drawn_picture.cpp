#include "tools/kibrender/drawn_picture.h"

#include "console/memory/memory_console.h"
#include "shell/shell.h"
#include "shell/viewer.h"

namespace kib {
namespace {

// Rows kept beyond the picture's limit, so that dark rows at the end of a very tall file can
// be left out and still leave the picture its full height.
constexpr std::size_t kDepartedRowsKept = 2 * kPictureMaxRows;

bool ice_of(const DosFiles& files, const ViewFileRef& file, bool ice_without_sauce) {
  const SauceInfo* sauce = file.open ? files.sauce_of(file.handle) : nullptr;
  return sauce != nullptr ? sauce_wants_ice(sauce->record) : ice_without_sauce;
}

}  // namespace

DrawnPicture draw_picture(std::unique_ptr<DosFiles> files, std::size_t file_count,
                          bool ice_without_sauce) {
  MemoryConsoleOptions options;
  options.departed_rows_kept = kDepartedRowsKept;
  MemoryConsole machine(options, std::move(files));
  Console console = machine.console();
  auto program = std::make_unique<Program>(console);
  acquire_scrollback(*program);
  bool ice = ice_without_sauce;
  for (std::size_t index = 0; index < file_count; ++index) {
    machine.forget_departed_rows();
    set_text(program->shell.FileName, std::to_string(index));
    draw_file(*program);
    ice = ice_of(machine.files(), program->ViewFile, ice_without_sauce);
    close_view_file(*program);
  }
  DrawnPicture drawn;
  drawn.drawn_to_end = program->render.FileStatus == file_status::kEndOfFile;
  drawn.picture =
      whole_picture(machine.departed_rows(), machine.departed_rows_dropped(), program->page(), ice);
  return drawn;
}

}  // namespace kib
