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

// The format of the view file, whose first byte the byte loop has just read into CurChar: from
// that byte and the bytes its file's read-ahead holds after it, the file's name and its SAUCE
// record. Reading nothing itself, it leaves the file's reads as the byte loop makes them.
ArtFormat recognise_view_file(Viewer& viewer);

// Whether a file of `format` is a picture of cells, placed row by row; the others are text for
// the byte loop (PCBoard and Avatar reach it already as ANSI).
bool is_cell_picture(ArtFormat format);

// Reads the rest of the view file (CurChar holds its first byte), decodes it as `format` and
// places it: the page takes the picture's width (80 to 1000, the Columns asked for every file
// first), bit 7 its iCE mode, the glyphs its font. Row r goes to page row r; a row past the
// page's last scrolls it by the line advance, which stores the row that leaves and pauses after
// each screenful. Before each row a key stops the drawing; after each, the display speed waits
// as after an escape sequence.
DrawingEnd draw_cell_picture(Viewer& viewer, ArtFormat format);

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
