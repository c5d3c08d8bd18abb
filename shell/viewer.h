// The viewing of one file: cleared screen, the byte loop that draws the file as it is read,
// and the end-of-file wait in which the Up-arrow reviews the rows that scrolled off.
#pragma once

#include "shell/program.h"

namespace kib {

enum class DrawingEnd { kEndOfFile, kStoppedByKey };

// Views FileName; returns when the user has left the viewing.
void view_file(Program& program);

// The parts of a viewing: clear and reset, open FileName, set what bit 7 means for it (iCE
// colours when its trailer asks for them), draw it until its end or a key. A key closes the
// file at once; at the end of the file it is still open. view_file sets bit 7 blinking again
// when the viewing ends.
DrawingEnd draw_file(Program& program);
// Closes the file, then waits for a key, reviewing on each Up-arrow.
void end_of_file_wait(Program& program);
void close_view_file(Program& program);

}  // namespace kib
