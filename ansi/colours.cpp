// SPDX-License-Identifier: MIT
#include "ansi/colour_table.h"
#include "ansi/escape.h"
#include "console/pc/sgr_colours.h"

namespace kib {

NamedColour colour_after(const EscapeState& es, int at, int last) {
  if (at + 1 > last) return {};
  const std::int16_t form = es.EscParams[at + 1];
  if (form == 2 && at + 4 <= last) {
    return {
        own_colour(colour_component(es.EscParams[at + 2]), colour_component(es.EscParams[at + 3]),
                   colour_component(es.EscParams[at + 4])),
        4};
  }
  if (form == 5 && at + 2 <= last) {
    const Rgb rgb = palette_256(colour_component(es.EscParams[at + 2]));
    return {own_colour(rgb.r, rgb.g, rgb.b), 2};
  }
  return {};
}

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
