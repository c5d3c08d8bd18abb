// Drawing files through the viewer's own code on a page kept in memory, and taking the whole
// picture of the last one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "console/dosfile.h"
#include "export/picture.h"

namespace kib {

struct DrawnPicture {
  Picture picture;
  bool drawn_to_end = false;  // the last file was opened and read to its end
};

// Draws `file_count` files in turn, as a user would view them, the n-th under the name "n" of
// `files`; the picture is the last one's. iCE colours come from its SAUCE record, or are
// `ice_without_sauce` when it has none.
DrawnPicture draw_picture(std::unique_ptr<DosFiles> files, std::size_t file_count,
                          bool ice_without_sauce);

}  // namespace kib
