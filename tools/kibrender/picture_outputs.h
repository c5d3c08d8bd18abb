// SPDX-License-Identifier: MIT
// kibrender's --png and --utf8: the whole picture of the last file, or with --outdir of every
// file on its own.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "pixels/font_choice.h"
#include "pixels/picture.h"
#include "pixels/psf_font.h"
#include "tools/kibrender/drawn_picture.h"
#include "tools/kibrender/picture_options.h"

namespace kibrender {

// The exit codes kibrender shares with its other outputs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// How much of the last file --page asks for.
inline PictureExtent extent_of(const PictureOptions& options) {
  return options.page ? PictureExtent::kPage : PictureExtent::kWhole;
}

// Runs --png or --utf8 as `options` say; returns the exit code.
int run_picture_outputs(const PictureOptions& options);

// The fonts of --png, each read from its file once, when first asked for, and shared by every
// worker: --font's, the VGA's and those SAUCE records name.
class FontShelf {
 public:
  explicit FontShelf(const PictureOptions& options);
  // Reads the font a picture falls back to (--font's, else the VGA's): false after a message
  // when it cannot be read.
  bool read_fallback();
  // The font a file's look asks for, in kib::choose_font's order; a font that cannot be read
  // is named once and the fallback taken instead. Call read_fallback() first.
  std::shared_ptr<const kib::Font> font_for(const kib::GlyphLook& look);

 private:
  // The font file's font, read the first time; null when it cannot be read.
  std::shared_ptr<const kib::Font> shelved(const kib::FontChoice& choice);

  std::optional<std::string> given_;
  std::shared_ptr<const kib::Font> fallback_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const kib::Font>> shelf_;
};

// Write `picture` (drawn with `look`) to `out` in their format; false when writing failed.
bool write_png_output(const kib::Picture& picture, const kib::GlyphLook& look,
                      const PictureOptions& options, FontShelf& fonts, std::FILE* out);
bool write_utf8_output(const kib::Picture& picture, const PictureOptions& options, std::FILE* out);
// The one of the two that `options` ask for: PNG in `fonts`, UTF-8 when it is null.
bool write_picture_output(const kib::Picture& picture, const kib::GlyphLook& look,
                          const PictureOptions& options, FontShelf* fonts, std::FILE* out);

// --outdir: converts each file on its own, in parallel; returns the exit code.
int convert_each(const PictureOptions& options, FontShelf* fonts);

}  // namespace kibrender
