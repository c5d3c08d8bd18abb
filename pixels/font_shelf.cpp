// SPDX-License-Identifier: MIT
#include "pixels/font_shelf.h"

#include <filesystem>

namespace kib {

// Keeps fonts in a map by path and glyph order, so that pictures share one copy of each file's
// font. read_fallback sets fallback_ without taking the lock, so it must finish before other
// threads call font_for. A file's own font bypasses the map and is built anew on each call.
FontShelf::FontShelf(std::optional<std::string> given, Unreadable unreadable)
    : given_(std::move(given)), unreadable_(std::move(unreadable)) {}

FontShelf::FontShelf(Font vga) : fallback_(std::make_shared<const Font>(std::move(vga))) {
  // Shelves the font under the key a plain look yields, so font_for finds it without reading the
  // file.
  const FontChoice plain = choose_font({}, std::nullopt);
  shelf_.emplace(std::pair{plain.path, plain.order}, fallback_);
}

bool FontShelf::read_fallback() {
  const FontChoice fallback = choose_font({}, given_);
  std::error_code ignored;
  if (fallback.source == FontSource::kVga && !std::filesystem::exists(fallback.path, ignored)) {
    vga_font_missing_ = true;
    return false;
  }
  fallback_ = shelved(fallback);
  return fallback_ != nullptr;
}

std::shared_ptr<const Font> FontShelf::font_for(const GlyphLook& look) {
  const FontChoice choice = choose_font(look, given_);
  if (choice.source == FontSource::kOwn) {
    FontLoad own = load_chosen_font(choice, look);
    if (own.font) return std::make_shared<const Font>(std::move(*own.font));
    // With own_font gone from the copy, the second call cannot reach this branch again.
    GlyphLook without_own = look;
    without_own.own_font.reset();
    return font_for(without_own);
  }
  std::shared_ptr<const Font> font = shelved(choice);
  return font != nullptr ? font : fallback_;
}

std::shared_ptr<const Font> FontShelf::shelved(const FontChoice& choice) {
  const std::lock_guard lock(mutex_);
  // A new entry starts null and stays so if loading fails, which is why a bad file is tried and
  // reported once. The lock is held during the report, so unreadable_ must not call font_for.
  const auto [place, added] = shelf_.try_emplace({choice.path, choice.order});
  if (added) {
    FontLoad load = load_chosen_font(choice, {});
    if (load.font) {
      place->second = std::make_shared<const Font>(std::move(*load.font));
    } else if (unreadable_) {
      unreadable_(choice.path, load.error);
    }
  }
  return place->second;
}

PixelLayout layout_for(const GlyphLook& look, std::optional<int> cell_width, int scale) {
  return {cell_width_for(look, cell_width), scale};
}

}  // namespace kib
