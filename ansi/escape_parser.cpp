// SPDX-License-Identifier: MIT
#include "ansi/escape.h"
#include "render/wrap16.h"

namespace kib {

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
    case 'm':
      set_colours(ctx);
      break;
    default:
      break;  // any other byte ends the sequence and does nothing
  }
}

void clear_params(EscapeState& es) {
  for (int k = 1; k <= kEscParamSlots; ++k) es.EscParams[k] = 0;
}

namespace {

bool continues_private_sequence(std::int16_t c) {
  return c >= 0x20 && c <= 0x3F;
}

// Consumes a private sequence up to its final byte (or the end of the file) and does nothing
// with it.
void skip_private_sequence(EscapeContext& ctx) {
  do {
    read_byte(ctx);
  } while (continues_private_sequence(ctx.render.CurChar));
}

// Reads the parameters, from `digit` (the value of the sequence's first byte, already read, or
// -1) to the byte that ends the last one: the command byte, left in CurChar.
void read_parameters(EscapeContext& ctx, int digit) {
  EscapeState& es = ctx.escape;
  // The count goes on past six, but a seventh and later parameter has no slot: its value is
  // dropped, also once the count has wrapped round.
  bool past_last_slot = false;
  while (true) {
    if (es.EscParamCount < 1 || es.EscParamCount > kEscParamSlots) past_last_slot = true;
    // The number is built up aside and stored once it has ended.
    std::int16_t value = past_last_slot ? 0 : es.EscParams[es.EscParamCount];
    for (; digit >= 0; digit = read_esc_digit(ctx))
      value = wrap16(std::int32_t{value} * 10 + digit);
    if (!past_last_slot) es.EscParams[es.EscParamCount] = value;
    if (ctx.render.CurChar != kParamSeparator) return;
    es.EscParamCount = add16(es.EscParamCount, 1);
    digit = read_esc_digit(ctx);
  }
}

}  // namespace

int read_esc_digit(EscapeContext& ctx) {
  read_byte(ctx);
  const std::int16_t c = ctx.render.CurChar;
  return (c >= '0' && c <= '9') ? c - '0' : -1;
}

void default_count(EscapeContext& ctx) {
  if (ctx.escape.EscParams[1] == 0) ctx.escape.EscParams[1] = 1;
}

void parse_escape(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  es.EscParamCount = add16(es.EscParamCount, 1);
  const int digit = read_esc_digit(ctx);
  if (opens_private_sequence(ctx.render.CurChar)) {
    skip_private_sequence(ctx);
  } else {
    read_parameters(ctx, digit);
    perform_command(ctx, ctx.render.CurChar);
  }
  clear_params(es);
  if (ctx.render.DisplaySpeed > 0) {
    std::uint16_t ticks = static_cast<std::uint16_t>(ctx.render.DisplaySpeed);
    dlay(ctx.console.clock, ticks);
  }
}

}  // namespace kib
