// SPDX-License-Identifier: MIT
#include "console/window/window_layout.h"

#include <algorithm>

#include "console/screen.h"

namespace kib::window {

ViewLayout view_layout(PixelSize drawable, int columns, CellSize cell) {
  ViewLayout layout;
  const int page_width = columns * cell.width;
  const int page_height = kScreenRows * cell.height;
  // In a narrow drawable at least one column stays, so the divisions by shown_width below do not
  // meet zero; 500 pixels hold 62 columns of 8.
  layout.shown_columns =
      drawable.width >= page_width ? columns : std::clamp(drawable.width / cell.width, 1, columns);
  const int shown_width = layout.shown_columns * cell.width;
  // The tighter direction decides: a 640x400 page in 1920x1000 gives min(3, 2) = 2. A drawable
  // shorter than the page divides to 0, which the outer max lifts to 1.
  layout.scale = std::max(1, std::min(drawable.width / shown_width, drawable.height / page_height));
  layout.target.width = shown_width * layout.scale;
  layout.target.height = page_height * layout.scale;
  layout.target.x = std::max(0, (drawable.width - layout.target.width) / 2);
  layout.target.y = std::max(0, (drawable.height - layout.target.height) / 2);
  return layout;
}

PixelSize opening_size(PixelSize screen, int columns, CellSize cell) {
  const ViewLayout layout = view_layout(screen, columns, cell);
  return {layout.target.width, layout.target.height};
}

CellPlace cell_under(const ViewLayout& layout, CellSize cell, int x, int y) {
  const int cell_width = cell.width * layout.scale;
  const int cell_height = cell.height * layout.scale;
  const auto along = [](int pixel, int origin, int size, int count) {
    // Tested first, since a pixel well before the origin would divide to a negative cell.
    if (pixel < origin) return 0;
    return std::min((pixel - origin) / size, count - 1);
  };
  return {along(x, layout.target.x, cell_width, layout.shown_columns),
          along(y, layout.target.y, cell_height, kScreenRows)};
}

// With `by` 0 this only pulls `from` back into range after a new layout: 80 of 132 columns shown
// allow 0 to 52.
int panned_from(int from, int by, int columns, int shown_columns) {
  return std::clamp(from + by, 0, std::max(0, columns - shown_columns));
}

}  // namespace kib::window
