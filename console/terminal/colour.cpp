// SPDX-License-Identifier: MIT
#include "console/terminal/colour.h"

namespace kib::terminal {
namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  // The size test comes first because the unsigned subtraction would wrap for a shorter text.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

ColourDepth colour_depth_for(std::string_view term, std::string_view colorterm) {
  // COLORTERM outranks TERM: "truecolor" with "xterm-256color" gives kTrueColour, not k256.
  if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::kTrueColour;
  if (ends_with(term, "-256color")) return ColourDepth::k256;
  return ColourDepth::k16;
}

}  // namespace kib::terminal
