#include "console/screen.h"

#include <algorithm>
#include <cstring>

namespace kib {
namespace {

void blank_row(TextPage& page, int row, int left, int right, std::uint8_t fill) {
  for (int col = left; col <= right; ++col) {
    page[row * kRowBytes + col * 2] = ' ';
    page[row * kRowBytes + col * 2 + 1] = fill;
  }
}

void copy_row(TextPage& page, int from, int to, int left, int right) {
  const int bytes = (right - left + 1) * 2;
  std::memmove(&page[to * kRowBytes + left * 2], &page[from * kRowBytes + left * 2], bytes);
}

}  // namespace

void scroll_window(TextPage& page, std::uint8_t lines, Window window, std::uint8_t fill,
                   ScrollDirection direction) {
  const int top = window.top;
  const int left = window.left;
  const int bottom = std::min<int>(window.bottom, kScreenRows - 1);
  const int right = std::min<int>(window.right, kScreenCols - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int shift = (lines == 0 || lines >= height) ? height : lines;
  if (direction == ScrollDirection::kUp) {
    for (int row = top; row + shift <= bottom; ++row) copy_row(page, row + shift, row, left, right);
    for (int row = bottom - shift + 1; row <= bottom; ++row) blank_row(page, row, left, right, fill);
  } else {
    for (int row = bottom; row - shift >= top; --row) copy_row(page, row - shift, row, left, right);
    for (int row = top; row < top + shift; ++row) blank_row(page, row, left, right, fill);
  }
}

}  // namespace kib
