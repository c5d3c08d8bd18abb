// SPDX-License-Identifier: MIT
#include <filesystem>

#include "console/pc/printable_text.h"
#include "export/png_writer.h"
#include "tools/kibrender/picture_outputs.h"

namespace kibrender {
namespace {

std::optional<std::string> given_font(const PictureOptions& options) {
  if (options.font_path.empty()) return std::nullopt;
  return options.font_path;
}

void say_unreadable(const std::string& path, const std::string& why) {
  std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(path).c_str(), why.c_str());
}

}  // namespace

FontShelf::FontShelf(const PictureOptions& options) : given_(given_font(options)) {}

bool FontShelf::read_fallback() {
  const kib::FontChoice fallback = kib::choose_font({}, given_);
  std::error_code ignored;
  if (fallback.source == kib::FontSource::kVga &&
      !std::filesystem::exists(fallback.path, ignored)) {
    std::fputs(
        "kibrender: no VGA font found: install console-data (sudo apt-get install console-data) "
        "or give --font FILE\n",
        stderr);
    return false;
  }
  fallback_ = shelved(fallback);
  return fallback_ != nullptr;
}

std::shared_ptr<const kib::Font> FontShelf::font_for(const kib::GlyphLook& look) {
  const kib::FontChoice choice = kib::choose_font(look, given_);
  if (choice.source == kib::FontSource::kOwn) {
    kib::FontLoad own = kib::load_chosen_font(choice, look);
    if (own.font) return std::make_shared<const kib::Font>(std::move(*own.font));
    kib::GlyphLook without_own = look;
    without_own.own_font.reset();
    return font_for(without_own);
  }
  std::shared_ptr<const kib::Font> font = shelved(choice);
  return font != nullptr ? font : fallback_;
}

std::shared_ptr<const kib::Font> FontShelf::shelved(const kib::FontChoice& choice) {
  const std::lock_guard lock(mutex_);
  const auto [place, added] = shelf_.try_emplace(choice.path);
  if (added) {
    kib::FontLoad load = kib::load_chosen_font(choice, {});
    if (load.font) {
      place->second = std::make_shared<const kib::Font>(std::move(*load.font));
    } else {
      say_unreadable(choice.path, load.error);
    }
  }
  return place->second;
}

bool write_png_output(const kib::Picture& picture, const kib::GlyphLook& look,
                      const PictureOptions& options, FontShelf& fonts, std::FILE* out) {
  const std::shared_ptr<const kib::Font> font = fonts.font_for(look);
  const kib::PixelLayout layout{
      kib::cell_width_for(
          look, options.cell_width != 0 ? std::optional(options.cell_width) : std::nullopt),
      options.scale};
  const kib::PixelRows shown(picture, *font, layout);
  const std::optional<kib::TextRows> blinking =
      options.blink ? kib::blinking_rows(picture) : std::nullopt;
  if (!blinking) return kib::write_png(shown, out);
  const kib::PixelRows hidden(picture, *font, layout, kib::BlinkPhase::kHidden);
  const auto text_row_height = static_cast<std::size_t>(font->height * layout.scale);
  return kib::write_two_frame_png(
      shown, hidden, {blinking->first * text_row_height, blinking->end * text_row_height},
      kib::kBlinkPhaseDelay, out);
}

}  // namespace kibrender
