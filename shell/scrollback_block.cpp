// SPDX-License-Identifier: MIT
#include "shell/shell.h"

namespace kib {
namespace {

constexpr std::int32_t kFirstRequestPlusStep = 66559;
constexpr std::int32_t kRequestStep = 1024;

}  // namespace

void acquire_scrollback(Program& program) {
  RenderState& rs = program.render;
  rs.ScrollbackSize = kFirstRequestPlusStep;
  rs.ScrollbackBuffer = 0;
  while (rs.ScrollbackBuffer == 0) {
    rs.ScrollbackSize -= kRequestStep;
    if (rs.ScrollbackSize < kRequestStep) break;
    allocdos(program.console.memory, program.memory, rs.ScrollbackSize, rs.ScrollbackBuffer);
  }
}

void release_scrollback(Program& program) {
  if (program.render.ScrollbackBuffer == 0) return;
  freedos(program.console.memory, program.render.ScrollbackBuffer, program.render.FileStatus);
}

}  // namespace kib
