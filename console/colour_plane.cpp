// SPDX-License-Identifier: MIT
#include "console/colour_plane.h"

namespace kib {
namespace {

constexpr ColourRow kNoColours{};

struct Span {
  int first;
  int last;
};

// The window's rows and columns that lie on the page, as scroll_window cuts them.
bool on_page(Window window, Span& rows, Span& cols) {
  rows = {window.top, std::min<int>(window.bottom, kScreenRows - 1)};
  cols = {window.left, std::min<int>(window.right, kScreenCols - 1)};
  return rows.first <= rows.last && cols.first <= cols.last;
}

}  // namespace

std::span<const ColourPair, kScreenCols> ColourPlane::row(int r) const {
  if (clear_) return kNoColours;
  return std::span<const ColourPair, kScreenCols>(cells_.data() + r * kScreenCols, kScreenCols);
}

bool ColourPlane::row_clear(int r) const {
  if (clear_) return true;
  const auto pairs = row(r);
  return std::all_of(pairs.begin(), pairs.end(), [](ColourPair p) { return p.empty(); });
}

void ColourPlane::set_row(int r, std::span<const ColourPair, kScreenCols> pairs) {
  if (clear_ && std::all_of(pairs.begin(), pairs.end(), [](ColourPair p) { return p.empty(); })) {
    return;
  }
  if (clear_) keep_cells();
  std::copy(pairs.begin(), pairs.end(), cells_.begin() + r * kScreenCols);
}

void ColourPlane::scroll(std::uint8_t lines, Window window, ScrollDirection direction) {
  Span rows{};
  Span cols{};
  if (clear_ || !on_page(window, rows, cols)) return;
  const int height = rows.last - rows.first + 1;
  const int shift = (lines == 0 || lines >= height) ? height : lines;
  const int width = cols.last - cols.first + 1;
  if (shift == kScreenRows && width == kScreenCols) {  // the whole page blanked
    clear_all();
    return;
  }
  const auto at = [&](int r) { return cells_.begin() + r * kScreenCols + cols.first; };
  if (direction == ScrollDirection::kUp) {
    for (int r = rows.first; r + shift <= rows.last; ++r) std::copy_n(at(r + shift), width, at(r));
    for (int r = rows.last - shift + 1; r <= rows.last; ++r)
      std::fill_n(at(r), width, ColourPair{});
  } else {
    for (int r = rows.last; r - shift >= rows.first; --r) std::copy_n(at(r - shift), width, at(r));
    for (int r = rows.first; r < rows.first + shift; ++r) std::fill_n(at(r), width, ColourPair{});
  }
}

void ColourPlane::save_under(Window window) {
  Saved saved{window, {}};
  Span rows{};
  Span cols{};
  if (!clear_ && on_page(window, rows, cols)) {
    for (int r = rows.first; r <= rows.last; ++r) {
      const auto from = cells_.begin() + r * kScreenCols;
      saved.cells.insert(saved.cells.end(), from + cols.first, from + cols.last + 1);
    }
  }
  saved_.push_back(std::move(saved));
}

void ColourPlane::restore_under(Window window) {
  if (saved_.empty() || !(saved_.back().window == window)) return;
  const Saved saved = std::move(saved_.back());
  saved_.pop_back();
  Span rows{};
  Span cols{};
  if (!on_page(window, rows, cols)) return;
  const int width = cols.last - cols.first + 1;
  std::size_t at = 0;
  for (int r = rows.first; r <= rows.last; ++r, at += static_cast<std::size_t>(width)) {
    if (saved.cells.empty()) {
      set(r * kScreenCols + cols.first, width, ColourPair{});
    } else {
      if (clear_) keep_cells();
      std::copy_n(saved.cells.begin() + static_cast<std::ptrdiff_t>(at), width,
                  cells_.begin() + r * kScreenCols + cols.first);
    }
  }
}

}  // namespace kib
