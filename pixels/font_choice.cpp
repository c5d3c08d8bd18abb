// SPDX-License-Identifier: MIT
#include "pixels/font_choice.h"

#include <array>
#include <filesystem>
#include <utility>

namespace kib {
namespace {

// Decides where a look's font comes from and loads it, in two steps: choose_font returns a record
// of source, path and glyph order, and load_chosen_font acts on it. The record holds no glyphs, so
// a choice of the file's own font must be loaded with the look it was made from.
constexpr const char* kConsoleFonts = "/usr/share/consolefonts/";

// The SAUCE names console-data has a font of, and the font's file name there.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kNamedFonts = {{
    {"IBM VGA", "default8x16.psf.gz"},
    {"IBM VGA 850", "cp850-8x16.psf.gz"},
    {"IBM VGA 857", "cp857-8x16.psf.gz"},
    {"IBM VGA 865", "cp865-8x16.psf.gz"},
    {"IBM VGA 866", "cp866-8x16.psf.gz"},
}};

// Errors go to the code instead of being thrown, so a path that cannot be examined counts as
// absent.
bool exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

}  // namespace

std::optional<std::string> named_font_path(std::string_view sauce_name) {
  for (const auto& [name, file] : kNamedFonts) {
    if (name == sauce_name) return std::string(kConsoleFonts) + std::string(file);
  }
  return std::nullopt;
}

std::string vga_font_path() {
  for (const char* path : kDefaultFontPaths) {
    if (exists(path)) return path;
  }
  return kDefaultFontPaths[0];
}

FontChoice choose_font(const GlyphLook& look, const std::optional<std::string>& given) {
  if (look.own_font) return {FontSource::kOwn, {}, GlyphOrder::kByCode};
  // The path is not checked here, so a wrong one comes out as a load error instead of silently
  // selecting another source.
  if (given) return {FontSource::kGiven, *given, GlyphOrder::kByUnicodeTable};
  if (const std::optional<std::string> named = named_font_path(look.font_name);
      named && exists(*named)) {
    return {FontSource::kNamed, *named, GlyphOrder::kByCode};
  }
  return {FontSource::kVga, vga_font_path(), GlyphOrder::kByCode};
}

FontLoad load_chosen_font(const FontChoice& choice, const GlyphLook& look) {
  if (choice.source != FontSource::kOwn) return load_psf_font(choice.path, choice.order);
  std::optional<Font> own = look.own_font ? font_of(*look.own_font) : std::nullopt;
  if (!own) return {std::nullopt, "the file's own font is not 8 pixels wide and 1 to 32 high"};
  return {std::move(own), {}};
}

int cell_width_for(const GlyphLook& look, std::optional<int> cell_width) {
  // The user's width comes first: 8 gives eight-pixel cells even when the file asks for nine.
  if (cell_width) return *cell_width;
  return look.nine_pixel_cells ? 9 : kGlyphWidth;
}

}  // namespace kib
