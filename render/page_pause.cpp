// SPDX-License-Identifier: MIT
#include "render/render_state.h"
#include "render/wrap16.h"

namespace kib {
namespace {

constexpr std::int16_t kAdvancesPerPage = 24;

}  // namespace

void page_pause(RenderContext& ctx) {
  RenderState& rs = ctx.render;
  rs.PageLineCount = add16(rs.PageLineCount, 1);
  // From a count of 0, advances 1 to 23 return here and the 24th goes on to wait.
  if (rs.PageLineCount < kAdvancesPerPage) return;
  rs.PageLineCount = 0;
  Keyboard& keyboard = ctx.console.keyboard;
  while (!keyboard.key_waiting()) {
  }
  // Takes the waiting key, so that it does not end the next pause too.
  keyboard.read_key();
}

}  // namespace kib
