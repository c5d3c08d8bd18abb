// SPDX-License-Identifier: MIT
// The fonts the pictures of a run are drawn in, each read from its file once, when first asked
// for, and shared by every thread: the user's, the VGA's and those SAUCE records name; and the
// layout of the cells a look asks for.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "console/screen.h"
#include "pixels/font_choice.h"
#include "pixels/pixel_rows.h"
#include "pixels/psf_font.h"

namespace kib {

class FontShelf {
 public:
  // Told of each font file that cannot be read, once: its path, and why.
  using Unreadable = std::function<void(const std::string& path, const std::string& why)>;

  // `given` is the user's font file, when there is one.
  FontShelf(std::optional<std::string> given, Unreadable unreadable);
  // A shelf with no font of the user's whose VGA font is `vga`, already read: the fallback,
  // and what a look that names no font of its own gets.
  explicit FontShelf(Font vga);

  // Reads the font a picture falls back to, the given one, else the VGA's: false when it cannot
  // be read (the VGA's missing altogether is not told to `unreadable`: see vga_font_missing).
  bool read_fallback();
  // Whether read_fallback() failed for want of the VGA font's file.
  bool vga_font_missing() const { return vga_font_missing_; }

  // The font `look` asks for, in choose_font's order: a file's own font that cannot be drawn
  // is passed over, a font file that cannot be read gives the fallback. Never null once
  // read_fallback() succeeded.
  std::shared_ptr<const Font> font_for(const GlyphLook& look);

 private:
  // The font file's font, read the first time; null when it cannot be read.
  std::shared_ptr<const Font> shelved(const FontChoice& choice);

  std::optional<std::string> given_;
  Unreadable unreadable_;
  bool vga_font_missing_ = false;
  std::shared_ptr<const Font> fallback_;
  std::mutex mutex_;
  std::map<std::pair<std::string, GlyphOrder>, std::shared_ptr<const Font>> shelf_;
};

// The cells' layout for `look`: `cell_width` when the user gave one, else the look's spacing,
// each pixel `scale` times.
PixelLayout layout_for(const GlyphLook& look, std::optional<int> cell_width, int scale);

}  // namespace kib
