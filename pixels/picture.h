// SPDX-License-Identifier: MIT
// The whole picture of a drawn file: every row that left the page while it was drawn, oldest
// first, then the page, without the dark rows at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/colour_plane.h"
#include "console/screen.h"

namespace kib {

// The most rows a picture keeps: its last ones (10 MB of cells).
inline constexpr std::size_t kPictureMaxRows = 65535;

struct Picture {
  int columns = kScreenCols;
  std::vector<std::uint8_t> cells;  // 2 x columns bytes a row: code, attribute, code, ...
  // The colour plane beside the cells, a pair a cell; empty when no cell has colours of its
  // own.
  std::vector<ColourPair> colours;
  bool ice = false;          // bit 7 of an attribute brightens the background
  std::size_t rows_cut = 0;  // rows left out at the top beyond kPictureMaxRows

  std::size_t row_bytes() const { return std::size_t(columns) * 2; }
  std::size_t rows() const { return cells.size() / row_bytes(); }
  std::span<const std::uint8_t> row(std::size_t r) const {
    return std::span(cells).subspan(r * row_bytes(), row_bytes());
  }
  // The pairs of row `r`; empty when the picture has no colours of its own.
  std::span<const ColourPair> row_colours(std::size_t r) const {
    if (colours.empty()) return {};
    const auto width = static_cast<std::size_t>(columns);
    return std::span(colours).subspan(r * width, width);
  }
};

// A row that shows nothing: every cell blank (code 0, 32 or 255) on a black background, its
// own colour (from `pairs`, when given) or its attribute's colour 0.
bool is_dark_row(std::span<const std::uint8_t> row, std::span<const ColourPair> pairs, bool ice);

// The picture of rows that left the page (`departed`, rows of the page's shape, of which
// `dropped` older ones were not kept; their colours in `departed_colours`, or none) followed
// by `page` and its plane: trailing dark rows left out, never fewer than one row, at most the
// last kPictureMaxRows.
Picture whole_picture(std::span<const std::uint8_t> departed,
                      std::span<const ColourPair> departed_colours, std::uint64_t dropped,
                      ConstPageView page, const ColourPlane& plane, bool ice);

// The page alone as a picture: its 25 rows, none left out, at its width, with its plane.
Picture page_picture(ConstPageView page, const ColourPlane& plane, bool ice);

// Text rows [first, end) of a picture.
struct TextRows {
  std::size_t first;
  std::size_t end;
};

// The rows from the first that holds a blinking cell (attribute bit 7, without iCE) to the
// last that does; nothing when no cell blinks.
std::optional<TextRows> blinking_rows(const Picture& picture);

}  // namespace kib
