// SPDX-License-Identifier: MIT
#include "console/terminal/cell_painter.h"

#include "console/pc/cp437.h"

namespace kib::terminal {

CellPainter::CellPainter(ColourDepth depth) : depth_(depth) {
  for (int pc = 0; pc < 16; ++pc) append_colour(foregrounds_[pc], depth, pc, false);
  for (int pc = 0; pc < 16; ++pc) append_colour(backgrounds_[pc], depth, pc, true);
}

void CellPainter::append_half(std::string& out, Shown colour, bool background) const {
  // Only values below 16 may index the tables; a larger one carries its own red, green and blue.
  if (colour < 16) {
    out += background ? backgrounds_[colour] : foregrounds_[colour];
    return;
  }
  append_rgb_colour(out, depth_, Rgb{red_of(colour), green_of(colour), blue_of(colour)},
                    background);
}

void CellPainter::paint(std::string& out, std::uint8_t code, std::uint8_t attr, ColourPair pair) {
  const Shown foreground =
      pair.fg != kNoOwnColour ? pair.fg : static_cast<Shown>(foreground_of(attr));
  const Shown background =
      pair.bg != kNoOwnColour ? pair.bg : static_cast<Shown>(painted_background_of(attr));
  // The last colours written are compared half by half, so a run of equal cells adds glyphs alone.
  // Going from attribute 1Fh to 1Eh, with no own colours, writes just foreground 14; the semicolon
  // is needed only when both halves change.
  if (foreground != foreground_ || background != background_) {
    out += "\x1b[";
    if (foreground != foreground_) append_half(out, foreground, false);
    if (foreground != foreground_ && background != background_) out += ';';
    if (background != background_) append_half(out, background, true);
    out += 'm';
    // From here on these colours count as set, so `out` must reach the terminal in the order
    // painted.
    foreground_ = foreground;
    background_ = background;
  }
  out += cp437_utf8(code);
}

}  // namespace kib::terminal
