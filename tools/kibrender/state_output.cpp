// SPDX-License-Identifier: MIT
#include <cstdio>
#include <string>

#include "tools/kibrender/outputs.h"

namespace kibrender {
namespace {

// A half of the true-colour pair as RRGGBB, or "-" for none.
std::string rgb_text(kib::OwnColour colour) {
  if (colour == kib::kNoOwnColour) return "-";
  // Six digits and the closing NUL fit in 8 bytes. Zero padding keeps the width fixed: 255, 85, 0
  // gives FF5500.
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", kib::red_of(colour), kib::green_of(colour),
                kib::blue_of(colour));
  return text;
}

}  // namespace

bool write_state(kib::Viewer& viewer) {
  const kib::RenderState& rs = viewer.render;
  const kib::EscapeState& es = viewer.escape;
  // printf returns a negative number on an error, hence the test for more than 0. Masking TextAttr
  // keeps its low byte, so it prints as 0 to 255.
  return std::printf(
             "row=%d col=%d attr=%d pos=%d used=%d fore=%d back=%d bright=%d blink=%d saved_row=%d "
             "saved_col=%d fg_rgb=%s bg_rgb=%s\n",
             rs.CursorRow, rs.CursorCol, rs.TextAttr & 0xFF, rs.ScrollbackPos, rs.ScrollbackUsed,
             es.AttrFore, es.AttrBack, es.AttrBright, es.AttrBlink, es.SavedRow, es.SavedCol,
             rgb_text(es.TruePair.fg).c_str(), rgb_text(es.TruePair.bg).c_str()) > 0;
}

}  // namespace kibrender
