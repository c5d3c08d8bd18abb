// SPDX-License-Identifier: MIT
#include "console/screen.h"

#include <algorithm>
#include <cstring>

namespace kib {
namespace {

void blank_rows(PageView page, int first, int last, int left, int right, std::uint8_t fill) {
  for (int r = first; r <= last; ++r) blank_cells(page.cell(r, left), right - left + 1, fill);
}

// Moves rows [from, from + count) to start at row `to`; full-width windows move in one go.
void move_rows(PageView page, int from, int to, int count, int left, int right) {
  if (count <= 0) return;
  const int bytes = (right - left + 1) * 2;
  const int row_bytes = page.shape().row_bytes();
  // Full-width rows lie end to end, so one memmove, which copes with overlap, carries them all.
  if (bytes == row_bytes) {
    std::memmove(page.cell(to, 0), page.cell(from, 0), static_cast<std::size_t>(count * row_bytes));
    return;
  }
  // Copies run in the order that reads each row before it is overwritten: top down when moving up,
  // bottom up when moving down. Moving rows 0-2 down by one copies 2 to 3, then 1 to 2, then 0 to
  // 1.
  const int step = to < from ? 1 : -1;
  for (int i = step > 0 ? 0 : count - 1; i >= 0 && i < count; i += step) {
    std::memmove(page.cell(to + i, left), page.cell(from + i, left),
                 static_cast<std::size_t>(bytes));
  }
}

}  // namespace

void blank_full_rows(PageView page, int first, int last, std::uint8_t fill) {
  blank_rows(page, first, last, 0, page.shape().last_col(), fill);
}

void scroll_window(PageView page, std::uint8_t lines, Window window, std::uint8_t fill,
                   ScrollDirection direction) {
  const int top = window.top;
  const int left = window.left;
  // The cut comes before the height is taken, so `lines` is measured against rows on the page:
  // rows 20-30 become 20-24, and a count of 5 blanks them all.
  const int bottom = std::min<int>(window.bottom, kScreenRows - 1);
  const int right = std::min<int>(window.right, page.shape().last_col());
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int shift = (lines == 0 || lines >= height) ? height : lines;
  const int kept = height - shift;
  if (direction == ScrollDirection::kUp) {
    // Moving comes before blanking, since the freed rows may still hold cells to keep. Rows 5-14
    // up by 3: rows 8-14 go to 5-11, then 12-14 are blanked.
    move_rows(page, top + shift, top, kept, left, right);
    blank_rows(page, bottom - shift + 1, bottom, left, right, fill);
  } else {
    move_rows(page, top, top + shift, kept, left, right);
    blank_rows(page, top, top + shift - 1, left, right, fill);
  }
}

}  // namespace kib
