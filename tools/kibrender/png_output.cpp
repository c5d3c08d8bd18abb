// SPDX-License-Identifier: MIT
#include <filesystem>

#include "console/pc/printable_text.h"
#include "export/png_writer.h"
#include "tools/kibrender/picture_outputs.h"

namespace kibrender {

std::optional<kib::Font> font_for(const PictureOptions& options) {
  if (!options.font_path.empty()) {
    kib::FontLoad load = kib::load_psf_font(options.font_path, kib::GlyphOrder::kByUnicodeTable);
    if (!load.font) {
      std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(options.font_path).c_str(),
                   load.error.c_str());
    }
    return load.font;
  }
  for (const char* path : kib::kDefaultFontPaths) {
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) continue;
    kib::FontLoad load = kib::load_psf_font(path, kib::GlyphOrder::kByCode);
    if (!load.font) std::fprintf(stderr, "kibrender: %s: %s\n", path, load.error.c_str());
    return load.font;
  }
  std::fputs(
      "kibrender: no VGA font found: install console-data (sudo apt-get install console-data) "
      "or give --font FILE\n",
      stderr);
  return std::nullopt;
}

bool write_png_output(const kib::Picture& picture, const PictureOptions& options,
                      const kib::Font& font, std::FILE* out) {
  return kib::write_png(kib::PixelRows(picture, font, options.layout), out);
}

}  // namespace kibrender
