// SPDX-License-Identifier: MIT
// Drawing files through the viewer's own code on a page kept in memory, and taking the whole
// picture of the last one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/dosfile.h"
#include "console/pc/memory_arena.h"
#include "pixels/picture.h"
#include "shell/viewer.h"
#include "tools/kibrender/argument_files.h"

namespace kibrender {

// Memory for the scroll-back block: the program's own block, which owns all free memory at
// start, first shrinks to the program's image.
kib::BlockRequest scrollback_request(kib::MemoryArena& arena);

struct DrawnPicture {
  kib::Picture picture;
  kib::GlyphLook look;        // how the last file asked its glyphs to look
  bool drawn_to_end = false;  // the last file was opened and read to its end
  // Each file that could not be drawn in full: its name, made printable, and why.
  std::vector<std::string> problems;
  // Each file whose drawing left something out that is no fault: its name and what.
  std::vector<std::string> notes;
};

// How much of the last file the picture holds.
enum class PictureExtent {
  kWhole,  // every row that left the page, then the page, without dark rows at the end
  kPage,   // the last page alone, all of its rows
};

// Draws `file_count` files in turn, as a user would view them, the n-th under the name "n" of
// `files`; the picture is the last one's, to `extent`. iCE colours come from its SAUCE record,
// or are `ice_without_sauce` when it has none. Every page is `columns` wide, or each file's
// own width when that is 0.
DrawnPicture draw_picture(std::unique_ptr<ArgumentFiles> files, std::size_t file_count,
                          bool ice_without_sauce, std::int16_t columns, PictureExtent extent);

}  // namespace kibrender
