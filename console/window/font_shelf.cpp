// SPDX-License-Identifier: MIT
#include "console/window/font_shelf.h"

#include "pixels/font_choice.h"

namespace kib::window {

// Asks choose_font for a source and falls back when loading fails: a failed own font is removed
// from a copy of the look and the choice made again, a failed path gives the VGA's font.
Font FontShelf::font_for(const GlyphLook& look) {
  const FontChoice choice = choose_font(look, std::nullopt);
  if (choice.source == FontSource::kOwn) {
    FontLoad own = load_chosen_font(choice, look);
    if (own.font) return std::move(*own.font);
    GlyphLook without_own = look;
    without_own.own_font.reset();
    return font_for(without_own);
  }
  if (choice.source == FontSource::kVga) return vga_;
  const auto kept = read_.find(choice.path);
  if (kept != read_.end()) return kept->second;
  FontLoad load = load_chosen_font(choice, {});
  // Failures are not kept, so the path is tried again next time.
  if (!load.font) return vga_;
  return read_.emplace(choice.path, std::move(*load.font)).first->second;
}

}  // namespace kib::window
