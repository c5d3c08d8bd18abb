// SPDX-License-Identifier: MIT
#include "console/screen.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kib {
namespace {

void blank_rows(TextPage& page, int first, int last, int left, int right, std::uint8_t fill) {
  // Four blank cells at a time.
  const std::uint8_t four[8] = {' ', fill, ' ', fill, ' ', fill, ' ', fill};
  const int width = (right - left + 1) * 2;
  for (int r = first; r <= last; ++r) {
    std::uint8_t* cells = &page[r * kRowBytes + left * 2];
    int done = 0;
    for (; done + 8 <= width; done += 8) std::memcpy(cells + done, four, 8);
    std::memcpy(cells + done, four, static_cast<std::size_t>(width - done));
  }
}

// Moves rows [from, from + count) to start at row `to`; full-width windows move in one go.
void move_rows(TextPage& page, int from, int to, int count, int left, int right) {
  if (count <= 0) return;
  const int bytes = (right - left + 1) * 2;
  if (bytes == kRowBytes) {
    std::memmove(&page[to * kRowBytes], &page[from * kRowBytes], count * kRowBytes);
    return;
  }
  const int step = to < from ? 1 : -1;
  for (int i = step > 0 ? 0 : count - 1; i >= 0 && i < count; i += step) {
    std::memmove(&page[(to + i) * kRowBytes + left * 2], &page[(from + i) * kRowBytes + left * 2],
                 bytes);
  }
}

}  // namespace

void blank_full_rows(TextPage& page, int first, int last, std::uint8_t fill) {
  blank_rows(page, first, last, 0, kScreenCols - 1, fill);
}

void scroll_window(TextPage& page, std::uint8_t lines, Window window, std::uint8_t fill,
                   ScrollDirection direction) {
  const int top = window.top;
  const int left = window.left;
  const int bottom = std::min<int>(window.bottom, kScreenRows - 1);
  const int right = std::min<int>(window.right, kScreenCols - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int shift = (lines == 0 || lines >= height) ? height : lines;
  const int kept = height - shift;
  if (direction == ScrollDirection::kUp) {
    move_rows(page, top + shift, top, kept, left, right);
    blank_rows(page, bottom - shift + 1, bottom, left, right, fill);
  } else {
    move_rows(page, top, top + shift, kept, left, right);
    blank_rows(page, top, top + shift - 1, left, right, fill);
  }
}

}  // namespace kib
