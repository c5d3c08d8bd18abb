// SPDX-License-Identifier: MIT
// Pictures as text for terminals: a line per row, each cell's code page 437 glyph in UTF-8,
// SGR colour sequences where the colour changes, a reset at the end of each line, and every
// line ended by a newline, as a text file's lines are.
#pragma once

#include <string>

#include "console/pc/sgr_colours.h"
#include "pixels/picture.h"

namespace kib {

// Appends the text of `picture` to `out`, its colours as `depth` gives them. Blank cells on
// background 0 at the end of a row are left out; blinking is SGR 5 unless the picture has iCE
// colours, where bit 7 is the bright background.
void append_utf8_picture(std::string& out, const Picture& picture, ColourDepth depth);

}  // namespace kib
