// SPDX-License-Identifier: MIT
#include <algorithm>

#include "ansi/colour_table.h"
#include "ansi/escape.h"

namespace kib {

void set_colours(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  std::uint8_t packed = packed_colours(es);
  const int last = std::min<int>(es.EscParamCount, kEscParamSlots);
  for (int i = 1; i <= last; ++i) packed = apply_colour_value(packed, es.EscParams[i]);
  unpack_colours(es, packed);
  ctx.render.TextAttr = packed;
}

void start_file_colours(EscapeState& es) {
  unpack_colours(es, kNormalAttr);
}

}  // namespace kib
