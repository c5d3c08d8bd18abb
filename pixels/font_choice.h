// SPDX-License-Identifier: MIT
// Which font a file's glyphs are drawn in, and how wide its cells are: the file's own font
// first, then the one the user gives, then the one its SAUCE record names where console-data
// has exactly that font, then the VGA's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "pixels/psf_font.h"

namespace kib {

enum class FontSource {
  kOwn,    // the file's own font (GlyphLook::own_font)
  kGiven,  // the font file the user gave
  kNamed,  // the console-data font the SAUCE record names
  kVga,    // the VGA font of console-data
};

struct FontChoice {
  FontSource source = FontSource::kVga;
  std::string path;  // the font file, for every source but kOwn
  // A given font is arranged by its Unicode table, so that each code shows its code page 437
  // character; the console-data fonts, named or the VGA's, lie in their code page's order.
  GlyphOrder order = GlyphOrder::kByCode;
};

// The console-data font a SAUCE font name stands for, exactly as named: "IBM VGA" and
// "IBM VGA 850", "857", "865" and "866"; nothing for every other name.
std::optional<std::string> named_font_path(std::string_view sauce_name);

// The first of kDefaultFontPaths that exists; the first one when none does, for the message
// that it cannot be read.
std::string vga_font_path();

// The font `look` is drawn in, `given` the user's font file when there is one. A named font
// whose file is not there falls back to the VGA's.
FontChoice choose_font(const GlyphLook& look, const std::optional<std::string>& given);

// The chosen font: the file's own from `look`, or the chosen file's.
FontLoad load_chosen_font(const FontChoice& choice, const GlyphLook& look);

// The width of a cell in pixels: `cell_width` when the user gave one (8 or 9), else 9 when the
// file asks for the VGA's nine-pixel cells, else 8.
int cell_width_for(const GlyphLook& look, std::optional<int> cell_width);

}  // namespace kib
