// SPDX-License-Identifier: MIT
#include "ansi/colour_table.h"
#include "ansi/escape.h"
#include "console/pc/sgr_colours.h"

namespace kib {

// Sets the true-colour pair from a sequence's parameters and resets both colour forms for a new
// file; TextAttr is untouched.
void set_true_colour(EscapeContext& ctx) {
  apply_true_colour(ctx.escape.TruePair, ctx.escape.EscParams, ctx.escape.EscParamCount);
}

void start_file_colours(EscapeState& es) {
  unpack_colours(es, kNormalAttr);
  es.TruePair = ColourPair{};
}

}  // namespace kib
