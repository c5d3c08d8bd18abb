// SPDX-License-Identifier: MIT
// The page in tests: a blank one to start from; rows read back as text, cells as
// (character, attribute).
#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

namespace kib::test {

struct Cell {
  std::uint8_t ch;
  std::uint8_t attr;
  bool operator==(const Cell&) const = default;
};

// Every cell a space in the normal attribute.
TextPage blank_page();

Cell cell_at(ConstPageView page, int row, int col);
// The characters of `row` from `col`, `count` of them (to the row's end by default).
std::string row_text(ConstPageView page, int row, int col = 0, int count = -1);
// The row's characters with trailing spaces cut.
std::string trimmed_row(ConstPageView page, int row);
// True when every cell of the row is a space in `attr`.
bool row_blank(ConstPageView page, int row, std::uint8_t attr = kNormalAttr);

}  // namespace kib::test
