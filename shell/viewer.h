// SPDX-License-Identifier: MIT
// The viewing of one file: cleared screen, the byte loop that draws the file as it is read,
// and the end-of-file wait in which the Up-arrow reviews the rows that scrolled off. The
// viewer's context is its own: the render and escape records, the console, and the fields of
// a viewing, which the shell's context lends it.
#pragma once

#include <cstdint>
#include <functional>

#include "ansi/escape.h"
#include "console/keyboard.h"
#include "render/text.h"

namespace kib {

// The fields a viewing reads and writes: the file to view and the keys of its viewing.
struct ViewerState {
  Text FileName{};
  KeyText ViewKey;
  KeyText WaitKey;
  bool ExtendedKey = false;
  // The width of every file's page, 80 to 1000; 0: a file's own, as its trailer gives it.
  std::int16_t Columns = 0;
  // The cells on the page show the colours of the view file's own palette.
  bool PaletteShown = false;
};

struct Viewer : EscapeContext {
  Viewer(Console& c, ViewerState& fields) : EscapeContext(c), viewing(fields) {}
  ViewerState& viewing;
};

enum class DrawingEnd { kEndOfFile, kStoppedByKey };

// Views FileName; returns when the user has left the viewing.
void view_file(Viewer& viewer);

// The parts of a viewing: clear and reset, open FileName, set what bit 7 means for it (iCE
// colours when its trailer asks for them) and the look of its glyphs, draw it until its end or
// a key. A key closes the file at once; at the end of the file it is still open. view_file sets
// bit 7 blinking again, the glyphs' own look and the VGA's colours when the viewing ends.
// The first byte read tells, with the file's name and trailer, whether the file is a picture
// of cells (BIN, XBin, ADF, IDF, TundraDraw), which is read whole and placed row by row, or
// text for the byte loop.
// With kShortcuts off, every byte goes the ordinary way, one poll and one read_byte at a time;
// on, the loop draws what the file's read-ahead already holds with its state in registers. The
// two agree in every respect: page, scroll-back, every state field, reads and polls.
template <bool kShortcuts = true>
DrawingEnd draw_file(Viewer& viewer);
// Closes the file, then waits for a key, reviewing on each Up-arrow; on a page wider than the
// display, Left, Right, Home and End move the window shown.
void end_of_file_wait(Viewer& viewer);
void close_view_file(Viewer& viewer);

// The page becomes `columns` wide (a blank page when that is a change), and the line records
// and the scroll-back store with it; nothing stored at the old width is kept.
void set_page_columns(Viewer& viewer, int columns);

// A DOS memory block of `bytes` bytes, or 0 when none can be had.
using BlockRequest = std::function<std::uint16_t(std::int32_t bytes)>;

// Asks for the scroll-back block, 65,535 bytes first and 1,024 less after each refusal, down to
// 2,047; with none, ScrollbackBuffer stays 0 and ScrollbackSize ends at 1,023.
void acquire_scrollback(RenderState& rs, const BlockRequest& request);

}  // namespace kib
