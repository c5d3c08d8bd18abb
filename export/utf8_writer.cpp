// SPDX-License-Identifier: MIT
#include "export/utf8_writer.h"

#include <array>
#include <span>

#include "console/pc/cp437.h"

namespace kib {
namespace {

constexpr int kUnknown = -1;

bool is_blank(std::uint8_t code) {
  return code == 0 || code == ' ' || code == 0xFF;
}

// A half as shown: PC colour 0-15, or a colour of its own (an OwnColour, above 15).
using Shown = std::int64_t;

struct CellLook {
  Shown foreground;
  Shown background;
  bool blinking;
};

CellLook look_of(std::uint8_t attr, bool ice, ColourPair pair) {
  CellLook look = ice ? CellLook{attr & 0x0F, attr >> 4, false}
                      : CellLook{attr & 0x0F, (attr >> 4) & 0x07, (attr & 0x80) != 0};
  if (pair.fg != kNoOwnColour) look.foreground = pair.fg;
  if (pair.bg != kNoOwnColour) look.background = pair.bg;
  return look;
}

bool shows_black(Shown background) {
  return background == 0 || background == own_colour(0, 0, 0);
}

ColourPair pair_at(std::span<const ColourPair> pairs, int col) {
  return pairs.empty() ? ColourPair{} : pairs[col];
}

// The SGR parameters of each colour, worked out once.
class ColourWords {
 public:
  explicit ColourWords(ColourDepth depth) : depth_(depth) {
    for (int pc = 0; pc < 16; ++pc) {
      append_colour(foregrounds_[pc], depth, pc, false);
      append_colour(backgrounds_[pc], depth, pc, true);
    }
  }
  // The parameters of a half: a PC colour's worked out, an own colour's written now.
  std::string foreground(Shown colour) const { return word(colour, false); }
  std::string background(Shown colour) const { return word(colour, true); }

 private:
  std::string word(Shown colour, bool background) const {
    if (colour < 16) return (background ? backgrounds_ : foregrounds_)[colour];
    std::string own;
    const auto c = static_cast<OwnColour>(colour);
    append_rgb_colour(own, depth_, Rgb{red_of(c), green_of(c), blue_of(c)}, background);
    return own;
  }

  ColourDepth depth_;
  std::array<std::string, 16> foregrounds_;
  std::array<std::string, 16> backgrounds_;
};

// How many cells of a row are shown: blank cells on a black background at its end are not.
int shown_cells(std::span<const std::uint8_t> row, std::span<const ColourPair> pairs, bool ice) {
  auto cells = static_cast<int>(row.size() / 2);
  while (
      cells > 0 && is_blank(row[2 * (cells - 1)]) &&
      shows_black(look_of(row[2 * (cells - 1) + 1], ice, pair_at(pairs, cells - 1)).background)) {
    --cells;
  }
  return cells;
}

void append_row(std::string& out, std::span<const std::uint8_t> row,
                std::span<const ColourPair> pairs, bool ice, const ColourWords& words) {
  CellLook now{kUnknown, kUnknown, false};
  const int cells = shown_cells(row, pairs, ice);
  for (int col = 0; col < cells; ++col) {
    const std::uint8_t code = row[2 * col];
    CellLook want = look_of(row[2 * col + 1], ice, pair_at(pairs, col));
    // A blank shows only its background: it keeps whatever foreground and blinking are set.
    if (is_blank(code) && now.foreground != kUnknown) {
      want.foreground = now.foreground;
      want.blinking = now.blinking;
    }
    std::string parameters;
    const auto add = [&parameters](std::string_view word) {
      if (!parameters.empty()) parameters += ';';
      parameters += word;
    };
    if (want.blinking != now.blinking) add(want.blinking ? "5" : "25");
    if (want.foreground != now.foreground) add(words.foreground(want.foreground));
    if (want.background != now.background) add(words.background(want.background));
    if (!parameters.empty()) {
      out += "\x1b[";
      out += parameters;
      out += 'm';
    }
    now = want;
    out += cp437_utf8(code);
  }
  out += "\x1b[0m";
}

}  // namespace

void append_utf8_picture(std::string& out, const Picture& picture, ColourDepth depth) {
  const ColourWords words(depth);
  for (std::size_t r = 0; r < picture.rows(); ++r) {
    append_row(out, picture.row(r), picture.row_colours(r), picture.ice, words);
    out += '\n';
  }
}

}  // namespace kib
