// SPDX-License-Identifier: MIT
#include <algorithm>

#include "ansi/colour_table.h"
#include "ansi/escape.h"

namespace kib {

std::uint8_t packed_colours(const EscapeState& es) {
  return static_cast<std::uint8_t>(es.AttrBack + es.AttrFore + es.AttrBright + es.AttrBlink);
}

void unpack_colours(EscapeState& es, std::uint8_t packed) {
  es.AttrFore = static_cast<std::int16_t>(packed & colour_bits::kFore);
  es.AttrBright = static_cast<std::int16_t>(packed & colour_bits::kBright);
  es.AttrBack = static_cast<std::int16_t>(packed & colour_bits::kBack);
  es.AttrBlink = static_cast<std::int16_t>(packed & colour_bits::kBlink);
}

void set_colours(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  std::uint8_t packed = packed_colours(es);
  const int last = std::min<int>(es.EscParamCount, kEscParamSlots);
  for (int i = 1; i <= last; ++i) packed = apply_colour_value(packed, es.EscParams[i]);
  unpack_colours(es, packed);
  ctx.render.TextAttr = packed;
}

}  // namespace kib
