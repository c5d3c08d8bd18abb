// SPDX-License-Identifier: MIT
#include "console/pc/printable_text.h"
#include "export/png_writer.h"
#include "tools/kibrender/picture_outputs.h"

namespace kibrender {
namespace {

// Supplies the fonts for PNG output and writes a picture as a still or a two-frame image. The
// fallback font is read up front, so a run without a usable one ends before drawing. For each
// picture the font and pixel layout follow from its look and the options, and rows of pixels made
// from them go to the PNG writer.
std::optional<std::string> given_font(const PictureOptions& options) {
  if (options.font_path.empty()) return std::nullopt;
  return options.font_path;
}

void say_unreadable(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(path).c_str(), why.c_str());
}

}  // namespace

std::unique_ptr<kib::FontShelf> font_shelf_for(const PictureOptions& options) {
  auto fonts = std::make_unique<kib::FontShelf>(given_font(options), say_unreadable);
  if (fonts->read_fallback()) return fonts;
  if (fonts->vga_font_missing()) {
    std::fputs(
        "kibrender: no VGA font found: install console-data (sudo apt-get install console-data) "
        "or give --font FILE\n",
        stderr);
  }
  return nullptr;
}

bool write_png_output(const kib::Picture& picture, const kib::GlyphLook& look,
                      const PictureOptions& options, kib::FontShelf& fonts, std::FILE* out) {
  const std::shared_ptr<const kib::Font> font = fonts.font_for(look);
  // A cell width of 0 becomes nullopt, which leaves the spacing to the look.
  const kib::PixelLayout layout = kib::layout_for(
      look, options.cell_width != 0 ? std::optional(options.cell_width) : std::nullopt,
      options.scale);
  const kib::PixelRows shown(picture, *font, layout);
  const std::optional<kib::TextRows> blinking =
      options.blink ? kib::blinking_rows(picture) : std::nullopt;
  // Without blinking rows the result is a still image, even when --blink was given.
  if (!blinking) return kib::write_png(shown, out);
  const kib::PixelRows hidden(picture, *font, layout, kib::BlinkPhase::kHidden);
  const auto text_row_height = static_cast<std::size_t>(font->height * layout.scale);
  // Text rows are converted to pixel rows: with a font height of 16 and a scale of 2, first 3 and
  // end 5 become 96 and 160.
  return kib::write_two_frame_png(
      shown, hidden, {blinking->first * text_row_height, blinking->end * text_row_height},
      kib::kBlinkPhaseDelay, out);
}

}  // namespace kibrender
