// SPDX-License-Identifier: MIT
// Where the page lies in the window: the largest whole scale of it that fits, centred on
// black, the columns shown of a page too wide for the window, and the text cell under a pixel.
// Sizes are in the display's physical pixels.
#pragma once

#include <optional>

namespace kib::window {

struct PixelSize {
  int width = 0;
  int height = 0;
  bool operator==(const PixelSize&) const = default;
};

struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// The pixels of one text cell: 8 or 9 wide, as tall as the font's glyphs.
struct CellSize {
  int width = 8;
  int height = 16;
  bool operator==(const CellSize&) const = default;
};

// How the page is shown in a drawable of some size: `shown_columns` of its columns (all of
// them when they fit at scale 1), each pixel `scale` x `scale`, in `target`.
struct ViewLayout {
  int scale = 1;
  int shown_columns = 80;
  PixelRect target;
  bool operator==(const ViewLayout&) const = default;
};

// The page of `columns` columns and 25 rows in a drawable of `drawable` pixels: the largest
// whole scale at which the shown columns fit, at least 1; every column when the page fits at
// scale 1, otherwise as many whole columns as the width holds. Centred; a page taller than the
// drawable starts at its top.
ViewLayout view_layout(PixelSize drawable, int columns, CellSize cell);

// The drawable a window opens with on a screen whose usable area is `screen`: the page's
// layout there, and nothing around it.
PixelSize opening_size(PixelSize screen, int columns, CellSize cell);

// The cell (column within the shown columns, row) under the drawable's pixel `x`, `y`: pixels
// beside the page count as its nearest cell.
struct CellPlace {
  int col = 0;
  int row = 0;
  bool operator==(const CellPlace&) const = default;
};
CellPlace cell_under(const ViewLayout& layout, CellSize cell, int x, int y);

// The first page column shown after panning `by` columns from `from`, held at the page's edges.
int panned_from(int from, int by, int columns, int shown_columns);

}  // namespace kib::window
