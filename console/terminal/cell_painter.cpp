// SPDX-License-Identifier: MIT
#include "console/terminal/cell_painter.h"

#include "console/pc/cp437.h"

namespace kib::terminal {

CellPainter::CellPainter(ColourDepth depth) {
  for (int pc = 0; pc < 16; ++pc) append_colour(foregrounds_[pc], depth, pc, false);
  for (int pc = 0; pc < 16; ++pc) append_colour(backgrounds_[pc], depth, pc, true);
}

void CellPainter::paint(std::string& out, std::uint8_t code, std::uint8_t attr) {
  const int foreground = foreground_of(attr);
  const int background = painted_background_of(attr);
  if (foreground != foreground_ || background != background_) {
    out += "\x1b[";
    if (foreground != foreground_) out += foregrounds_[foreground];
    if (foreground != foreground_ && background != background_) out += ';';
    if (background != background_) out += backgrounds_[background];
    out += 'm';
    foreground_ = foreground;
    background_ = background;
  }
  out += cp437_utf8(code);
}

}  // namespace kib::terminal
