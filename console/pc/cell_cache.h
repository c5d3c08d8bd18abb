// SPDX-License-Identifier: MIT
// What each cell of the display shows, as last drawn: a console draws a cell only when what it
// is to show differs, and forgets them all when what the display shows can no longer be
// trusted.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/colour_plane.h"
#include "console/screen.h"

namespace kib::pc {

// A cell as drawn: the glyph, and the attribute as painted (bits 4-7 the background), which is
// where the mode of bit 7 shows, with the cell's own colours.
struct CellLook {
  std::uint16_t code;
  std::uint8_t attr;
  ColourPair pair;
  bool operator==(const CellLook&) const = default;
};

class CellCache {
 public:
  // kScreenRows rows of `cols` cells, none of them known.
  void lay_out(int cols) {
    cols_ = cols;
    cells_.assign(static_cast<std::size_t>(kScreenRows * cols_), kUnknown);
  }
  void forget() { std::fill(cells_.begin(), cells_.end(), kUnknown); }
  // Whether the cell at `row`, `col` shows something other than `look`; from now on it is
  // taken to show `look`.
  bool update(int row, int col, const CellLook& look) {
    CellLook& shown = cells_[static_cast<std::size_t>(row * cols_ + col)];
    if (shown == look) return false;
    shown = look;
    return true;
  }

 private:
  static constexpr CellLook kUnknown{0x100, 0, {}};

  int cols_ = kScreenCols;
  std::vector<CellLook> cells_ = std::vector<CellLook>(kScreenRows * kScreenCols, kUnknown);
};

}  // namespace kib::pc
