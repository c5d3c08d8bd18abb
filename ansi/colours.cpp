// SPDX-License-Identifier: MIT
#include <algorithm>

#include "ansi/colour_table.h"
#include "ansi/escape.h"
#include "console/pc/sgr_colours.h"

namespace kib {
namespace {

// A colour component as the sequences give it: the 16-bit value held to 0-255 (40000, which
// is -25536, gives 0).
std::uint8_t component(std::int16_t value) {
  return static_cast<std::uint8_t>(std::clamp<std::int16_t>(value, 0, 255));
}

OwnColour own_colour_of(Rgb rgb) {
  return own_colour(rgb.r, rgb.g, rgb.b);
}

// The colour that ";2;R;G;B" or ";5;N" after a 38 or 48 at slot `at` names, and how many
// slots it takes; none when neither form is complete.
struct NamedColour {
  OwnColour colour = kNoOwnColour;
  int slots = 0;
};

NamedColour colour_after(const EscapeState& es, int at, int last) {
  if (at + 1 > last) return {};
  const std::int16_t form = es.EscParams[at + 1];
  if (form == 2 && at + 4 <= last) {
    return {own_colour(component(es.EscParams[at + 2]), component(es.EscParams[at + 3]),
                       component(es.EscParams[at + 4])),
            4};
  }
  if (form == 5 && at + 2 <= last) {
    return {own_colour_of(palette_256(component(es.EscParams[at + 2]))), 2};
  }
  return {};
}

}  // namespace

void set_colours(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  std::uint8_t packed = packed_colours(es);
  ColourPair pair = es.TruePair;
  const int last = std::min<int>(es.EscParamCount, kEscParamSlots);
  for (int i = 1; i <= last; ++i) {
    const ColourEffect& effect = colour_effect(es.EscParams[i]);
    packed = apply_colour_bits(packed, effect);
    if (effect.clears & pair_halves::kForeground) pair.fg = kNoOwnColour;
    if (effect.clears & pair_halves::kBackground) pair.bg = kNoOwnColour;
    if (effect.kind == ColourKind::kOwnForeground || effect.kind == ColourKind::kOwnBackground) {
      const NamedColour named = colour_after(es, i, last);
      if (named.slots == 0) break;  // the command's colours end at an incomplete one
      (effect.kind == ColourKind::kOwnForeground ? pair.fg : pair.bg) = named.colour;
      i += named.slots;
    } else if (effect.kind == ColourKind::kBrightBackground) {
      pair.bg = own_colour_of(vga_rgb(effect.bright_background));
    }
  }
  unpack_colours(es, packed);
  es.TruePair = pair;
  ctx.render.TextAttr = packed;
}

void set_true_colour(EscapeContext& ctx) {
  EscapeState& es = ctx.escape;
  if (es.EscParamCount < 4) return;
  const OwnColour colour = own_colour(component(es.EscParams[2]), component(es.EscParams[3]),
                                      component(es.EscParams[4]));
  if (es.EscParams[1] == 1) es.TruePair.fg = colour;
  if (es.EscParams[1] == 0) es.TruePair.bg = colour;
}

void start_file_colours(EscapeState& es) {
  unpack_colours(es, kNormalAttr);
  es.TruePair = ColourPair{};
}

}  // namespace kib
