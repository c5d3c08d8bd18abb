// SPDX-License-Identifier: MIT
// What kibrender is asked for with --png and --utf8.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/pc/sgr_colours.h"
#include "export/pixel_rows.h"

namespace kibrender {

enum class PictureFormat { kPng, kUtf8 };

struct PictureOptions {
  PictureFormat format = PictureFormat::kPng;
  std::string output;     // -o: empty for standard output
  std::string outdir;     // --outdir: every file on its own into this folder
  std::string font_path;  // --font: empty for the VGA font of console-data
  kib::PixelLayout layout;
  bool ice = false;  // for files without a SAUCE record
  kib::ColourDepth depth = kib::ColourDepth::kTrueColour;
  unsigned jobs = 0;  // -j: 0 for one per core
  std::vector<std::string> files;
};

// Reads the arguments after --png or --utf8; nullopt with `error` set when they are wrong.
std::optional<PictureOptions> parse_picture_options(PictureFormat format,
                                                    std::span<char* const> arguments,
                                                    std::string& error);

}  // namespace kibrender
