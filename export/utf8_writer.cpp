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

struct CellLook {
  int foreground;
  int background;
  bool blinking;
};

CellLook look_of(std::uint8_t attr, bool ice) {
  if (ice) return {attr & 0x0F, attr >> 4, false};
  return {attr & 0x0F, (attr >> 4) & 0x07, (attr & 0x80) != 0};
}

// The SGR parameters of each colour, worked out once.
class ColourWords {
 public:
  explicit ColourWords(ColourDepth depth) {
    for (int pc = 0; pc < 16; ++pc) {
      append_colour(foregrounds_[pc], depth, pc, false);
      append_colour(backgrounds_[pc], depth, pc, true);
    }
  }
  const std::string& foreground(int pc) const { return foregrounds_[pc]; }
  const std::string& background(int pc) const { return backgrounds_[pc]; }

 private:
  std::array<std::string, 16> foregrounds_;
  std::array<std::string, 16> backgrounds_;
};

// How many cells of a row are shown: blank cells on background 0 at its end are not.
int shown_cells(std::span<const std::uint8_t> row, bool ice) {
  int cells = kScreenCols;
  while (cells > 0 && is_blank(row[2 * (cells - 1)]) &&
         look_of(row[2 * (cells - 1) + 1], ice).background == 0) {
    --cells;
  }
  return cells;
}

void append_row(std::string& out, std::span<const std::uint8_t> row, bool ice,
                const ColourWords& words) {
  CellLook now{kUnknown, kUnknown, false};
  const int cells = shown_cells(row, ice);
  for (int col = 0; col < cells; ++col) {
    const std::uint8_t code = row[2 * col];
    CellLook want = look_of(row[2 * col + 1], ice);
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
    append_row(out, picture.row(r), picture.ice, words);
    out += '\n';
  }
}

}  // namespace kib
