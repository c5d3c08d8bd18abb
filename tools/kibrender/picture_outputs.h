// SPDX-License-Identifier: MIT
// kibrender's --png and --utf8: the whole picture of the last file, or with --outdir of every
// file on its own.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "pixels/font_shelf.h"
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

// The fonts of --png, the fallback read (--font's, else the VGA's); null after a message when
// it cannot be read.
std::unique_ptr<kib::FontShelf> font_shelf_for(const PictureOptions& options);

// Write `picture` (drawn with `look`) to `out` in their format; false when writing failed.
bool write_png_output(const kib::Picture& picture, const kib::GlyphLook& look,
                      const PictureOptions& options, kib::FontShelf& fonts, std::FILE* out);
bool write_utf8_output(const kib::Picture& picture, const PictureOptions& options, std::FILE* out);
// The one of the two that `options` ask for: PNG in `fonts`, UTF-8 when it is null.
bool write_picture_output(const kib::Picture& picture, const kib::GlyphLook& look,
                          const PictureOptions& options, kib::FontShelf* fonts, std::FILE* out);

// --outdir: converts each file on its own, in parallel; returns the exit code.
int convert_each(const PictureOptions& options, kib::FontShelf* fonts);

}  // namespace kibrender
