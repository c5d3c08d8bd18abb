// SPDX-License-Identifier: MIT
#include "ansi/colour_table.h"
#include "ansi/escape.h"
#include "console/pc/sgr_colours.h"

namespace kib {

NamedColour colour_after(const EscParamSlots& params, int at, int last) {
  if (at + 1 > last) return {};
  const std::int16_t form = params[at + 1];
  if (form == 2 && at + 4 <= last) {
    return {own_colour(colour_component(params[at + 2]), colour_component(params[at + 3]),
                       colour_component(params[at + 4])),
            4};
  }
  if (form == 5 && at + 2 <= last) {
    const Rgb rgb = palette_256(colour_component(params[at + 2]));
    return {own_colour(rgb.r, rgb.g, rgb.b), 2};
  }
  return {};
}

ExtraColour apply_colour_extra(ColourState colours, const EscParamSlots& params, int at, int last) {
  const auto value = static_cast<std::uint16_t>(params[at]);
  const ColourEffect& effect = kColourEffects[value];
  ColourPair& pair = colours.pair;
  if (effect.clears & pair_halves::kForeground) pair.fg = kNoOwnColour;
  if (effect.clears & pair_halves::kBackground) pair.bg = kNoOwnColour;
  switch (effect.kind) {
    case ColourKind::kBits:
      break;
    case ColourKind::kSwap:
      colours.packed = swap_colours(colours.packed);
      break;
    case ColourKind::kBrightBackground: {
      const Rgb rgb = vga_rgb(kPcOfAnsi[value - 100] + 8);
      pair.bg = own_colour(rgb.r, rgb.g, rgb.b);
      break;
    }
    case ColourKind::kOwnForeground:
    case ColourKind::kOwnBackground: {
      const NamedColour named = colour_after(params, at, last);
      if (named.slots == 0) return {colours, -1};  // an incomplete colour ends the colours
      (effect.kind == ColourKind::kOwnForeground ? pair.fg : pair.bg) = named.colour;
      return {colours, named.slots};
    }
  }
  return {colours, 0};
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
