// SPDX-License-Identifier: MIT
#include "ansi/colour_table.h"
#include "ansi/escape.h"
#include "console/pc/sgr_colours.h"

namespace kib {

void set_true_colour(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  if (es.EscParamCount < 4) return;
  const OwnColour colour =
      own_colour(colour_component(es.EscParams[2]), colour_component(es.EscParams[3]),
                 colour_component(es.EscParams[4]));
  if (es.EscParams[1] == 1) es.TruePair.fg = colour;
  if (es.EscParams[1] == 0) es.TruePair.bg = colour;
}

void start_file_colours(EscapeState& es) {
  unpack_colours(es, kNormalAttr);
  es.TruePair = ColourPair{};
}

}  // namespace kib
