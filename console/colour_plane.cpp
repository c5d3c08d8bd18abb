// SPDX-License-Identifier: MIT
#include "console/colour_plane.h"

#include <array>

namespace kib {
namespace {

// Keeps the cells' own colours in step with the text page as it is written, scrolled and covered
// by boxes. While clear_ is set the kept cells mean nothing, and the first coloured write
// allocates them through keep_cells. Rows live in a ring starting at top_, so cells are reached
// through kept_row, one row at a time. Saved windows form a stack.
constexpr std::array<ColourPair, kMaxScreenCols> kNoColours{};

// Both ends are included, so a span covers last - first + 1 rows or columns.
struct Span {
  int first;
  int last;
};

// The window's rows and columns that lie on the page, as scroll_window cuts them.
bool on_page(Window window, PageShape shape, Span& rows, Span& cols) {
  rows = {window.top, std::min<int>(window.bottom, kScreenRows - 1)};
  cols = {window.left, std::min<int>(window.right, shape.last_col())};
  return rows.first <= rows.last && cols.first <= cols.last;
}

bool all_empty(std::span<const ColourPair> pairs) {
  return std::all_of(pairs.begin(), pairs.end(), [](ColourPair p) { return p.empty(); });
}

}  // namespace

std::span<const ColourPair> ColourPlane::row(int r) const {
  const auto columns = static_cast<std::size_t>(shape_.columns);
  // This view is of constant empty cells, so it does not show colours set later.
  if (clear_) return std::span(kNoColours).first(columns);
  return {kept_row(r), columns};
}

bool ColourPlane::row_clear(int r) const {
  return clear_ || all_empty(row(r));
}

void ColourPlane::set_across_rows(int first, int count, ColourPair pair) {
  if (clear_) {
    if (pair.empty()) return;
    keep_cells();
  }
  // Goes row by row because neighbouring page rows may lie apart in the ring. With 80 columns, 10
  // cells from cell 75 become 5 on row 0 and 5 on row 1.
  while (count > 0) {
    const int col = first % columns();
    const int here = std::min(count, columns() - col);
    std::fill_n(kept_row(first / columns()) + col, here, pair);
    first += here;
    count -= here;
  }
}

// `pairs` may hold at most one row's cells; a shorter span leaves the rest of the row as it was.
void ColourPlane::set_row(int r, std::span<const ColourPair> pairs) {
  if (clear_ && all_empty(pairs)) return;
  if (clear_) keep_cells();
  std::copy(pairs.begin(), pairs.end(), kept_row(r));
}

// The whole page moves by turning the ring of rows; any other window moves cell by cell.
void ColourPlane::scroll_kept(std::uint8_t lines, Window window, ScrollDirection direction) {
  Span rows{};
  Span cols{};
  if (!on_page(window, shape_, rows, cols)) return;
  const int height = rows.last - rows.first + 1;
  // Zero lines, or as many as the window has, blank it all.
  const int shift = (lines == 0 || lines >= height) ? height : lines;
  const int width = cols.last - cols.first + 1;
  const bool whole_rows = width == columns() && height == kScreenRows;
  if (whole_rows && shift == kScreenRows) {  // the whole page blanked
    clear_all();
    return;
  }
  // Looks top_ up on each call, so after the ring turns it addresses the rows in their new places.
  const auto at = [&](int r) { return kept_row(r) + cols.first; };
  if (direction == ScrollDirection::kUp) {
    if (whole_rows) {
      // Scrolling up 1 from top_ = 0 makes it 1; page row 24 is then the old top row, which the
      // loop below blanks.
      top_ = (top_ + shift) % kScreenRows;
    } else {
      // Copies from the top down so that each source row is read before it is overwritten;
      // scrolling down goes the other way for the same reason.
      for (int r = rows.first; r + shift <= rows.last; ++r)
        std::copy_n(at(r + shift), width, at(r));
    }
    for (int r = rows.last - shift + 1; r <= rows.last; ++r)
      std::fill_n(at(r), width, ColourPair{});
  } else {
    if (whole_rows) {
      // Adding kScreenRows first keeps the remainder from going negative.
      top_ = (top_ + kScreenRows - shift) % kScreenRows;
    } else {
      for (int r = rows.last; r - shift >= rows.first; --r)
        std::copy_n(at(r - shift), width, at(r));
    }
    for (int r = rows.first; r < rows.first + shift; ++r) std::fill_n(at(r), width, ColourPair{});
  }
}

void ColourPlane::save_under(Window window) {
  Saved saved{window, {}};
  Span rows{};
  Span cols{};
  if (!clear_ && on_page(window, shape_, rows, cols)) {
    for (int r = rows.first; r <= rows.last; ++r) {
      const ColourPair* from = kept_row(r);
      saved.cells.insert(saved.cells.end(), from + cols.first, from + cols.last + 1);
    }
  }
  // Pushed even when nothing was copied, so that each save has an entry for its restore to take.
  saved_.push_back(std::move(saved));
}

void ColourPlane::restore_under(Window window) {
  // A window other than the last one saved is ignored, and the stack stays as it is.
  if (saved_.empty() || !(saved_.back().window == window)) return;
  const Saved saved = std::move(saved_.back());
  saved_.pop_back();
  Span rows{};
  Span cols{};
  if (!on_page(window, shape_, rows, cols)) return;
  const int width = cols.last - cols.first + 1;
  std::size_t at = 0;
  for (int r = rows.first; r <= rows.last; ++r, at += static_cast<std::size_t>(width)) {
    if (saved.cells.empty()) {
      set(r * columns() + cols.first, width, ColourPair{});
    } else {
      // The plane may have been cleared since the save, so the cells must be made meaningful
      // before colours are copied in.
      if (clear_) keep_cells();
      std::copy_n(saved.cells.begin() + static_cast<std::ptrdiff_t>(at), width,
                  kept_row(r) + cols.first);
    }
  }
}

}  // namespace kib
