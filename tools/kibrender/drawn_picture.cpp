// SPDX-License-Identifier: MIT
#include "tools/kibrender/drawn_picture.h"

#include <string>

#include "console/memory/memory_console.h"
#include "console/pc/printable_text.h"
#include "console/translate/translating_files.h"

namespace kibrender {
namespace {

// Rows kept beyond the picture's limit, so that dark rows at the end of a very tall file can
// be left out and still leave the picture its full height.
constexpr std::size_t kDepartedRowsKept = 2 * kib::kPictureMaxRows;

// iCE colours as the drawing left bit 7 (a file's trailer or a picture's own mode asked for
// them), or as asked for a file without a trailer.
bool ice_of(kib::MemoryConsole& machine, const kib::ViewFileRef& file, bool ice_without_sauce) {
  const kib::SauceInfo* sauce = file.open ? machine.files().sauce_of(file.handle) : nullptr;
  return machine.bit7() == kib::Bit7::kBrightBackground || (sauce == nullptr && ice_without_sauce);
}

}  // namespace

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

DrawnPicture draw_picture(std::unique_ptr<ArgumentFiles> files, std::size_t file_count,
                          bool ice_without_sauce, std::int16_t columns, PictureExtent extent) {
  const ArgumentFiles& served = *files;
  kib::MemoryConsoleOptions options;
  options.departed_rows_kept = kDepartedRowsKept;
  kib::MemoryConsole machine(options, std::make_unique<kib::TranslatingFiles>(std::move(files)));
  kib::Console console = machine.console();
  kib::ViewerState fields;
  fields.Columns = columns;
  auto viewer = std::make_unique<kib::Viewer>(console, fields);
  kib::acquire_scrollback(viewer->render, scrollback_request(machine.arena()));
  bool ice = ice_without_sauce;
  for (std::size_t index = 0; index < file_count; ++index) {
    machine.forget_departed_rows();
    kib::set_text(fields.FileName, std::to_string(index));
    kib::draw_file(*viewer);
    ice = ice_of(machine, viewer->ViewFile, ice_without_sauce);
    kib::close_view_file(*viewer);
  }
  DrawnPicture drawn;
  drawn.look = machine.glyph_look();
  drawn.drawn_to_end = viewer->render.FileStatus == kib::file_status::kEndOfFile;
  drawn.picture = extent == PictureExtent::kPage
                      ? kib::page_picture(viewer->page(), viewer->colours(), ice)
                      : kib::whole_picture(machine.departed_rows(), machine.departed_colours(),
                                           machine.departed_rows_dropped(), viewer->page(),
                                           viewer->colours(), ice);
  for (std::size_t k = 0; k < served.arguments().size(); ++k) {
    const std::string name = kib::printable_text(served.arguments()[k]);
    if (!served.problems()[k].empty()) drawn.problems.push_back(name + ": " + served.problems()[k]);
    if (!served.notes()[k].empty()) drawn.notes.push_back(name + ": " + served.notes()[k]);
  }
  return drawn;
}

}  // namespace kibrender
