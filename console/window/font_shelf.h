// SPDX-License-Identifier: MIT
// The fonts the window draws files in, chosen as the PNG export chooses them: the file's own,
// then the console-data font its SAUCE record names, then the VGA's. A font read from a file
// is kept for the next file that names it.
#pragma once

#include <map>
#include <string>

#include "console/screen.h"
#include "pixels/psf_font.h"

namespace kib::window {

class FontShelf {
 public:
  explicit FontShelf(Font vga) : vga_(std::move(vga)) {}

  // The font `look` is drawn in; the VGA's when the chosen one cannot be read.
  Font font_for(const GlyphLook& look);

 private:
  Font vga_;
  std::map<std::string, Font> read_;  // by path
};

}  // namespace kib::window
