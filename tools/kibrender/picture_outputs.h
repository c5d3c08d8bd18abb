// SPDX-License-Identifier: MIT
// kibrender's --png and --utf8: the whole picture of the last file, or with --outdir of every
// file on its own.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "pixels/picture.h"
#include "pixels/psf_font.h"
#include "tools/kibrender/picture_options.h"

namespace kibrender {

// The exit codes kibrender shares with its other outputs.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs --png or --utf8 as `options` say; returns the exit code.
int run_picture_outputs(const PictureOptions& options);

// The font for --png: --font's, else the VGA font of console-data; nullopt after a message.
std::optional<kib::Font> font_for(const PictureOptions& options);

// Write `picture` to `out` in their format; false when writing failed.
bool write_png_output(const kib::Picture& picture, const PictureOptions& options,
                      const kib::Font& font, std::FILE* out);
bool write_utf8_output(const kib::Picture& picture, const PictureOptions& options, std::FILE* out);
// The one of the two that `options` ask for: PNG with `font`, UTF-8 when it is null.
bool write_picture_output(const kib::Picture& picture, const PictureOptions& options,
                          const kib::Font* font, std::FILE* out);

// --outdir: converts each file on its own, in parallel; returns the exit code.
int convert_each(const PictureOptions& options, const kib::Font* font);

}  // namespace kibrender
