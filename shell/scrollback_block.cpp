// SPDX-License-Identifier: MIT
#include "shell/shell.h"

namespace kib {
// Ties the viewer's scroll-back block to the program's memory records: acquiring tries sizes
// through allocdos until a segment is not 0, and releasing frees that segment.
void acquire_scrollback(Program& program) {
  acquire_scrollback(program.render, [&program](std::int32_t bytes) {
    std::uint16_t segment = 0;
    allocdos(program.console.memory, program.memory, bytes, segment);
    return segment;
  });
}

void release_scrollback(Program& program) {
  if (program.render.ScrollbackBuffer == 0) return;
  freedos(program.console.memory, program.render.ScrollbackBuffer, program.render.FileStatus);
}

}  // namespace kib
