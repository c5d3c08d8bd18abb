// SPDX-License-Identifier: MIT
#include "ansi/escape.h"
#include "ansi/sequence_grammar.h"
#include "render/wrap16.h"

namespace kib {

// Reads escape sequences byte by byte and carries them out. parse_escape pushes bytes into a
// ControlSequence, which fills EscParams, and perform_command picks the handler from the command
// byte.
void perform_command(EscapeContext& ctx, std::int16_t command) {
  switch (command) {
    case 'H':
    case 'f':
      set_cursor_position(ctx);
      break;
    case 'A':
      cursor_up(ctx);
      break;
    case 'B':
      cursor_down(ctx);
      break;
    case 'C':
      cursor_right(ctx);
      break;
    case 'D':
      cursor_left(ctx);
      break;
    case 's':
      save_cursor(ctx);
      break;
    case 'u':
      restore_cursor(ctx);
      break;
    case 'J':
      clear_screen(ctx);
      break;
    case 'K':
      blank_to_line_end(ctx);
      break;
    case kColourCommand:
      set_colours(ctx);
      break;
    case kTrueColourCommand:
      set_true_colour(ctx);
      break;
    default:
      break;  // any other byte ends the sequence and does nothing
  }
}

void default_count(EscapeContext& ctx) {
  if (ctx.escape.EscParams[1] == 0) ctx.escape.EscParams[1] = 1;
}

void parse_escape(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  // Counts the first parameter at once, so a bare ESC[m runs as one parameter of 0, which resets
  // the colours.
  ControlSequence sequence(es);
  do {
    read_byte(ctx);
  } while (!sequence.push(static_cast<std::uint8_t>(ctx.render.CurChar)));
  if (sequence.has_command()) perform_command(ctx, sequence.command());
  // Must come after the command, which reads the slots. Digits are added to what a slot holds, so
  // a leftover 5 would turn the next sequence's 3 into 53.
  clear_params(es);
  wait_display_speed(ctx);
}

void skip_os_string(EscapeContext& ctx) {
  OsString string;
  do {
    read_byte(ctx);
    // An unterminated string ends here, before a byte from a failed read is pushed.
    if (ctx.render.FileStatus != file_status::kOk) return;
  } while (!string.push(static_cast<std::uint8_t>(ctx.render.CurChar)));
}

}  // namespace kib
