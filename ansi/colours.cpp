// SPDX-License-Identifier: MIT
#include <algorithm>

#include "ansi/escape.h"

namespace kib {
namespace {

// ANSI colour n is PC colour kPcColour[n].
constexpr std::int16_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The four colour components, worked on together and written back once.
struct Components {
  std::int16_t fore;
  std::int16_t back;
  std::int16_t bright;
  std::int16_t blink;
};

void apply_colour_value(Components& c, std::int16_t value) {
  if (value >= 30 && value <= 37) {
    c.fore = kPcColour[value - 30];
  } else if (value >= 40 && value <= 47) {
    c.back = static_cast<std::int16_t>(kPcColour[value - 40] * 16);
  } else if (value == 0) {
    c = Components{7, 0, 0, 0};
  } else if (value == 1) {
    c.bright = 8;
  } else if (value == 5) {
    c.blink = 128;
  } else if (value == 7) {
    const std::int16_t old_fore = c.fore;
    c.fore = static_cast<std::int16_t>(c.back / 16);
    c.back = static_cast<std::int16_t>(old_fore * 16);
  }
}

}  // namespace

void set_colours(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  Components c{es.AttrFore, es.AttrBack, es.AttrBright, es.AttrBlink};
  const int last = std::min<int>(es.EscParamCount, kEscParamSlots);
  for (int i = 1; i <= last; ++i) apply_colour_value(c, es.EscParams[i]);
  es.AttrFore = c.fore;
  es.AttrBack = c.back;
  es.AttrBright = c.bright;
  es.AttrBlink = c.blink;
  ctx.render.TextAttr = static_cast<std::int16_t>(c.back + c.fore + c.bright + c.blink);
}

}  // namespace kib
