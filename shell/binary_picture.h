// SPDX-License-Identifier: MIT
// The pictures of cells in the viewer: a file in one of the formats that hold rows of cells
// (BIN, XBin, ADF, IDF, TundraDraw) is read whole, decoded, and placed on the page row by row,
// its palette and its 24-bit cells as the cells' own colours; and the look a file asks of its
// glyphs.
#pragma once

#include <optional>

#include "console/colour_plane.h"
#include "console/screen.h"
#include "formats/art_format.h"
#include "formats/art_picture.h"
#include "sauce/sauce.h"
#include "shell/viewer.h"

namespace kib {

// Whether the open view file's name or SAUCE record makes it a picture of cells (BIN, XBin,
// ADF, IDF, TundraDraw), before anything is read: a signature could only name one too.
bool named_cell_picture(Viewer& viewer);

// Whether the view file, whose first byte the byte loop has just read into CurChar, starts with
// the signature of a picture of cells: that byte and what the file's read-ahead holds after it
// tell. The XBin signature holds a Ctrl-Z, where a text ends: a file whose text is the letters
// before it alone is read on past its text end to see the rest. Otherwise the file's reads
// stay as the byte loop makes them.
bool starts_cell_picture(Viewer& viewer);

// Reads the view file whole (after its first byte, in CurChar, when `first_byte_read`), past
// any Ctrl-Z to its trailer, decodes it in the format its first bytes, name and trailer give,
// and places it: the page takes the picture's width (80 to 1000, the Columns asked for every
// file first), bit 7 its iCE mode, the glyphs its font. Row r goes to page row r; a row past
// the page's last scrolls it by the line advance, which stores the row that leaves and pauses
// after each screenful. Before each row a key stops the drawing; after each, the display speed
// waits as after an escape sequence.
DrawingEnd draw_cell_picture(Viewer& viewer, bool first_byte_read);

// The look the glyphs of a file take: its own font, the font its SAUCE record names, and the
// nine-pixel cells its letter spacing asks for.
GlyphLook glyph_look_of(const SauceInfo* sauce, const std::optional<ArtFont>& own_font);

// The colours a cell of `picture` shows: its own 24-bit pair; else, when the picture brings a
// palette, the palette's colours of its attribute, the background as bit 7 means it in the
// picture. In 512-glyph mode attribute bit 3 selects the font and not the colour, so the
// foreground is one of the first eight, the VGA's when the picture has no palette of its own.
// Otherwise none: the attribute's colours are shown.
ColourPair cell_colours(const ArtPicture& picture, const ArtCell& cell);

}  // namespace kib
