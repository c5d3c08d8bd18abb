#include "console/terminal/cell_painter.h"

#include "console/terminal/cp437.h"

namespace kib::terminal {

void CellPainter::paint(std::string& out, std::uint8_t code, std::uint8_t attr) {
  const int foreground = foreground_of(attr);
  const int background = background_of(attr);
  if (foreground != foreground_ || background != background_) {
    out += "\x1b[";
    if (foreground != foreground_) append_colour(out, depth_, foreground, false);
    if (foreground != foreground_ && background != background_) out += ';';
    if (background != background_) append_colour(out, depth_, background, true);
    out += 'm';
    foreground_ = foreground;
    background_ = background;
  }
  out += cp437_utf8(code);
}

}  // namespace kib::terminal
