// The viewing of one file: cleared screen, the byte loop that draws the file as it is read,
// and the end-of-file wait in which the Up-arrow reviews the rows that scrolled off.
#pragma once

#include "shell/program.h"

namespace kib {

enum class DrawingEnd { kEndOfFile, kStoppedByKey };

// Views FileName; returns when the user has left the viewing.
void view_file(Program& program);

// The parts of a viewing: clear and reset, open FileName, draw it until its end or a key.
// A key closes the file at once; at the end of the file it is still open.
// With kShortcuts off, every byte goes the ordinary way, one poll and one read_byte at a time;
// on, the loop draws what the file's read-ahead already holds with its state in registers. The
// two agree in every respect: page, scroll-back, every state field, reads and polls.
template <bool kShortcuts = true>
DrawingEnd draw_file(Program& program);
// Closes the file, then waits for a key, reviewing on each Up-arrow.
void end_of_file_wait(Program& program);
void close_view_file(Program& program);

}  // namespace kib
