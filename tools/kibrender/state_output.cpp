// SPDX-License-Identifier: MIT
#include <cstdio>

#include "tools/kibrender/outputs.h"

namespace kibrender {

bool write_state(kib::Viewer& viewer) {
  const kib::RenderState& rs = viewer.render;
  const kib::EscapeState& es = viewer.escape;
  return std::printf(
             "row=%d col=%d attr=%d pos=%d used=%d fore=%d back=%d bright=%d blink=%d saved_row=%d "
             "saved_col=%d\n",
             rs.CursorRow, rs.CursorCol, rs.TextAttr & 0xFF, rs.ScrollbackPos, rs.ScrollbackUsed,
             es.AttrFore, es.AttrBack, es.AttrBright, es.AttrBlink, es.SavedRow, es.SavedCol) > 0;
}

}  // namespace kibrender
