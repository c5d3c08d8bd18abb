#include <algorithm>

#include "ansi/escape.h"

namespace kib {
namespace {

// ANSI colour n is PC colour kPcColour[n].
constexpr std::int16_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void apply_colour_value(EscapeState& es, std::int16_t value) {
  if (value >= 30 && value <= 37) {
    es.AttrFore = kPcColour[value - 30];
  } else if (value >= 40 && value <= 47) {
    es.AttrBack = static_cast<std::int16_t>(kPcColour[value - 40] * 16);
  } else if (value == 0) {
    es.AttrBack = 0;
    es.AttrFore = 7;
    es.AttrBright = 0;
    es.AttrBlink = 0;
  } else if (value == 1) {
    es.AttrBright = 8;
  } else if (value == 5) {
    es.AttrBlink = 128;
  } else if (value == 7) {
    const std::int16_t old_fore = es.AttrFore;
    es.AttrFore = static_cast<std::int16_t>(es.AttrBack / 16);
    es.AttrBack = static_cast<std::int16_t>(old_fore * 16);
  }
}

}  // namespace

void set_colours(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  const int last = std::min<int>(es.EscParamCount, kEscParamSlots);
  for (int i = 1; i <= last; ++i) apply_colour_value(es, es.EscParams[i]);
  ctx.render.TextAttr =
      static_cast<std::int16_t>(es.AttrBack + es.AttrFore + es.AttrBright + es.AttrBlink);
}

}  // namespace kib
