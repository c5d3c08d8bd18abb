// SPDX-License-Identifier: MIT
#include "ansi/escape.h"
#include "render/wrap16.h"

namespace kib {
namespace {

// Positions count from 1 in the sequence; 0 or a missing parameter means the first.
std::int16_t from_one_based(std::int16_t value) {
  // Only values from 1 up are lowered: 5 becomes 4, while 0 stays 0.
  return value >= 1 ? static_cast<std::int16_t>(value - 1) : value;
}

}  // namespace

void set_cursor_position(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  // The slots themselves are rewritten; this does no lasting harm because parse_escape clears them
  // after the command.
  es.EscParams[1] = from_one_based(es.EscParams[1]);
  es.EscParams[2] = from_one_based(es.EscParams[2]);
  ctx.render.CursorRow = es.EscParams[1];
  ctx.render.CursorCol = es.EscParams[2];
}

void cursor_up(EscapeContext& ctx) {
  default_count(ctx);
  // default_count has run by now, so from row 10 a bare ESC[A gives row 9 and ESC[3A gives row 7.
  ctx.render.CursorRow = sub16(ctx.render.CursorRow, ctx.escape.EscParams[1]);
}

void cursor_down(EscapeContext& ctx) {
  default_count(ctx);
  ctx.render.CursorRow = add16(ctx.render.CursorRow, ctx.escape.EscParams[1]);
}

void cursor_right(EscapeContext& ctx) {
  default_count(ctx);
  ctx.render.CursorCol = add16(ctx.render.CursorCol, ctx.escape.EscParams[1]);
}

void cursor_left(EscapeContext& ctx) {
  default_count(ctx);
  ctx.render.CursorCol = sub16(ctx.render.CursorCol, ctx.escape.EscParams[1]);
}

void save_cursor(EscapeContext& ctx) {
  ctx.escape.SavedRow = ctx.render.CursorRow;
  ctx.escape.SavedCol = ctx.render.CursorCol;
}

void restore_cursor(EscapeContext& ctx) {
  // The saved position is kept, so it can be restored repeatedly; before a first save the fields
  // hold their initial 0, the top left corner.
  ctx.render.CursorRow = ctx.escape.SavedRow;
  ctx.render.CursorCol = ctx.escape.SavedCol;
}

void clear_screen(EscapeContext& ctx) {
  const auto attr = static_cast<std::uint8_t>(ctx.render.TextAttr);
  const PageView page = ctx.page();
  blank_cells(page.data(), page.shape().cells(), attr);
  // Blanking the cells leaves the colour plane alone, so it is brought into line here: emptied, or
  // filled with the pen's own colours.
  if (ctx.pen().empty()) {
    ctx.colours().clear_all();
  } else {
    ctx.colours().set(0, page.shape().cells(), ctx.pen());
  }
  ctx.render.CursorRow = 0;
  ctx.render.CursorCol = 0;
}

void blank_to_line_end(EscapeContext& ctx) {
  const auto columns = static_cast<std::int16_t>(ctx.page().columns());
  // Worked out before drawing starts, since put_char moves the cursor: column 70 of 80 gives 10
  // blanks.
  const std::int16_t blanks = sub16(columns, ctx.render.CursorCol);
  ctx.render.CurChar = ' ';
  std::int16_t drawn = 0;
  // The test comes after the drawing, so one space is drawn even when blanks is 0 or less.
  do {
    put_char(ctx);
    ++drawn;
  } while (drawn < blanks);
}

}  // namespace kib
