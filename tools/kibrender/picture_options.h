// SPDX-License-Identifier: MIT
// What kibrender is asked for: the FILEs and the input cap for every mode, the rest for --png
// and --utf8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/pc/sgr_colours.h"

namespace kibrender {

enum class PictureFormat { kPng, kUtf8 };

// The input a file is drawn from at most, unless --max-bytes says otherwise: 256 MiB.
inline constexpr std::uint64_t kDefaultMaxBytes = std::uint64_t{256} << 20;

struct PictureOptions {
  PictureFormat format = PictureFormat::kPng;
  std::string output;     // -o: empty for standard output
  std::string outdir;     // --outdir: every file on its own into this folder
  std::string font_path;  // --font: empty for the font each file asks for
  int cell_width = 0;     // --cell-width: 8 or 9, or 0 for the spacing each file asks for
  int scale = 1;          // --scale: each pixel scale x scale times
  bool page = false;      // --page: the last page alone, all of its rows
  bool blink = false;     // --blink: blinking cells as an animated image
  bool ice = false;       // for files without a SAUCE record
  kib::ColourDepth depth = kib::ColourDepth::kTrueColour;
  unsigned jobs = 0;                           // -j: 0 for one per core
  std::uint64_t max_bytes = kDefaultMaxBytes;  // --max-bytes: 0 for no limit
  std::int16_t columns = 0;                    // --columns: 0 for each file's own width
  std::vector<std::string> files;
};

}  // namespace kibrender
