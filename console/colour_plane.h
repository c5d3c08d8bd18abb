// SPDX-License-Identifier: MIT
// The colour plane beside the text page: each cell may carry a 24-bit foreground and
// background colour of its own, which the PC's attribute byte cannot hold. The page's bytes
// stay what they are; a half without a colour of its own shows its attribute's colour.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "console/screen.h"

namespace kib {

// A half's own colour: 0 for none, else 1RRGGBBh.
using OwnColour = std::uint32_t;
inline constexpr OwnColour kNoOwnColour = 0;

constexpr OwnColour own_colour(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0x01000000u | std::uint32_t{r} << 16 | std::uint32_t{g} << 8 | b;
}
constexpr std::uint8_t red_of(OwnColour c) {
  return static_cast<std::uint8_t>(c >> 16);
}
constexpr std::uint8_t green_of(OwnColour c) {
  return static_cast<std::uint8_t>(c >> 8);
}
constexpr std::uint8_t blue_of(OwnColour c) {
  return static_cast<std::uint8_t>(c);
}

// The foreground and background colours of a cell, each its own or none.
struct ColourPair {
  OwnColour fg = kNoOwnColour;
  OwnColour bg = kNoOwnColour;
  constexpr bool empty() const { return (fg | bg) == kNoOwnColour; }
  bool operator==(const ColourPair&) const = default;
};

// The colours of one row, a pair a column.
using ColourRow = std::vector<ColourPair>;

class ColourPlane {
 public:
  explicit ColourPlane(PageShape shape = kClassicShape) : shape_(shape) {}

  PageShape shape() const { return shape_; }

  // True while no cell has a colour of its own: writers of plain cells then need do nothing.
  bool clear() const { return clear_; }

  ColourPair at(int cell) const {
    return clear_ ? ColourPair{} : kept_row(cell / columns())[cell % columns()];
  }
  // The cells of row `r`, 0-24.
  std::span<const ColourPair> row(int r) const;
  bool row_clear(int r) const;

  // `count` cells from `first` on take `pair`.
  void set(int first, int count, ColourPair pair) {
    const int r = first / columns();
    set_in_row(r, first - r * columns(), count, pair);
  }
  // `count` cells from column `col` of row `r` on take `pair`. Within a row, a run of up to
  // eight cells is written as eight, those past it written back as they were: the common short
  // run then costs no branch on its length.
  void set_in_row(int r, int col, int count, ColourPair pair) {
    if (clear_ || col + count > columns()) {
      set_across_rows(r * columns() + col, count, pair);
      return;
    }
    ColourPair* const cells = kept_row(r) + col;
    if (count <= kShortRun && cells + kShortRun <= cells_.data() + cells_.size()) {
      for (int i = 0; i < kShortRun; ++i) cells[i] = i < count ? pair : cells[i];
      return;
    }
    std::fill_n(cells, count, pair);
  }
  void set_row(int r, std::span<const ColourPair> pairs);
  // No cell has colours of its own any more.
  void clear_all() { clear_ = true; }

  // The window's rows move as the page's do (scroll_window); freed rows have no colours.
  void scroll(std::uint8_t lines, Window window, ScrollDirection direction) {
    if (!clear_) scroll_kept(lines, window, direction);
  }

  // The colours under a window are put aside, and brought back, as a pick box does with the
  // cells it covers; boxes open and close in turn, the last opened first closed.
  void save_under(Window window);
  void restore_under(Window window);

 private:
  void set_across_rows(int first, int count, ColourPair pair);
  void scroll_kept(std::uint8_t lines, Window window, ScrollDirection direction);
  // The cells start to be kept, all without colours.
  void keep_cells() {
    cells_.assign(static_cast<std::size_t>(shape_.cells()), ColourPair{});
    top_ = 0;
    clear_ = false;
  }
  static constexpr int kShortRun = 8;
  int columns() const { return shape_.columns; }
  // Row r of the page in the ring of kept rows, which a whole-page scroll turns.
  int ring_row(int r) const {
    const int kept = top_ + r;
    return kept < kScreenRows ? kept : kept - kScreenRows;
  }
  ColourPair* kept_row(int r) { return cells_.data() + ring_row(r) * columns(); }
  const ColourPair* kept_row(int r) const { return cells_.data() + ring_row(r) * columns(); }

  PageShape shape_;
  std::vector<ColourPair> cells_;  // meaningful only while not clear_
  int top_ = 0;                    // the kept row that is row 0 of the page
  bool clear_ = true;
  struct Saved {
    Window window;
    std::vector<ColourPair> cells;  // empty: the window had no colours
  };
  std::vector<Saved> saved_;
};

}  // namespace kib
