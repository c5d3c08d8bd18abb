// SPDX-License-Identifier: MIT
#include "support/page_text.h"

namespace kib::test {

// Turns a page of (character, attribute) byte pairs into values a test can compare, with cell_at
// as the one reader behind the row helpers.
TextPage blank_page() {
  TextPage page{};
  blank_cells(page.data(), kClassicShape.cells(), kNormalAttr);
  return page;
}

Cell cell_at(ConstPageView page, int row, int col) {
  const std::uint8_t* cell = page.cell(row, col);
  return {cell[0], cell[1]};
}

std::string row_text(ConstPageView page, int row, int col, int count) {
  // A negative count means the rest of the row: from column 70 of 80 it becomes 10, so the loop
  // ends at column 79.
  if (count < 0) count = page.columns() - col;
  std::string text;
  for (int c = col; c < col + count; ++c)
    text.push_back(static_cast<char>(cell_at(page, row, c).ch));
  return text;
}

std::string trimmed_row(ConstPageView page, int row) {
  std::string text = row_text(page, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

bool row_blank(ConstPageView page, int row, std::uint8_t attr) {
  for (int c = 0; c < page.columns(); ++c) {
    if (cell_at(page, row, c) != Cell{' ', attr}) return false;
  }
  return true;
}

}  // namespace kib::test
