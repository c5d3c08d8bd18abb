// SPDX-License-Identifier: MIT
#include "tools/kibrender/picture_options.h"

#include <charconv>
#include <string_view>

namespace kibrender {
namespace {

// Turns the command-line words of one picture format into a PictureOptions, or into a message
// about the first fault found. A single pass reads the words in order: an option that needs a
// value takes the next word, and the rest are flags or input files. Numeric values go through one
// range check that refuses instead of clamping. Rules that involve several words, such as needing
// a file, are checked after the pass, when the order of the words no longer matters.
std::optional<int> number_in(std::string_view text, int low, int high) {
  int value = 0;
  // from_chars skips no blanks and takes no "+", and an empty or overflowing text sets fault.
  // Comparing end with the end of the text refuses trailing characters: "4x" stops at the "x".
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (fault != std::errc{} || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<PictureOptions> parse_picture_options(PictureFormat format,
                                                    std::span<char* const> arguments,
                                                    std::string& error) {
  PictureOptions options;
  options.format = format;
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    const std::string_view word = arguments[at];
    const bool png = format == PictureFormat::kPng;
    // An option of the other format is left out here, so it falls through to the unknown option
    // branch: --scale is refused for kUtf8.
    const bool takes_value =
        word == "-o" || word == "--outdir" || word == "-j" ||
        (png && (word == "--font" || word == "--cell-width" || word == "--scale")) ||
        (!png && word == "--colors");
    if (takes_value) {
      if (at + 1 == arguments.size()) {
        error = std::string(word) + " needs a value";
        return std::nullopt;
      }
      // The next word is taken whatever it looks like: "-o -j 4" names the output "-j" and leaves
      // "4" as a file.
      const std::string_view value = arguments[++at];
      if (word == "-o") {
        options.output = value;
      } else if (word == "--outdir") {
        options.outdir = value;
      } else if (word == "--font") {
        options.font_path = value;
      } else if (word == "-j") {
        const auto jobs = number_in(value, 1, 1024);
        if (!jobs) return error = "-j takes a number of jobs, 1 to 1024", std::nullopt;
        options.jobs = static_cast<unsigned>(*jobs);
      } else if (word == "--cell-width") {
        const auto width = number_in(value, 8, 9);
        if (!width) return error = "--cell-width is 8 or 9", std::nullopt;
        options.layout.cell_width = *width;
      } else if (word == "--scale") {
        const auto scale = number_in(value, 1, 4);
        if (!scale) return error = "--scale is 1 to 4", std::nullopt;
        // Of the words in takes_value only --colors gets past this point, so the remaining
        // branches test the value alone.
        options.layout.scale = *scale;
      } else if (value == "16" || value == "256") {
        options.depth = value == "16" ? kib::ColourDepth::k16 : kib::ColourDepth::k256;
      } else {
        return error = "--colors is 16 or 256 (24-bit colour when not given)", std::nullopt;
      }
    } else if (word == "--ice") {
      options.ice = true;
    } else if (word.starts_with("-") && word.size() > 1) {
      error = "unknown option " + std::string(word);
      return std::nullopt;
    } else {
      options.files.emplace_back(word);
    }
  }
  if (options.files.empty()) return error = "no FILE given", std::nullopt;
  if (!options.outdir.empty() && !options.output.empty()) {
    return error = "-o and --outdir do not go together", std::nullopt;
  }
  return options;
}

}  // namespace kibrender
