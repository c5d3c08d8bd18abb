// SPDX-License-Identifier: MIT
// The two fixed pictures that frame a run: the title under the first main menu, and the exit
// picture left on the screen after the program has ended. Each is a run of cells (character,
// attribute) copied as a whole into the text page from a fixed first cell.
#pragma once

#include <cstdint>
#include <span>

#include "console/screen.h"

namespace kib {

struct FixedPicture {
  int first_cell;                       // byte offset in the text page
  std::span<const std::uint8_t> cells;  // two bytes a cell, in reading order
};

// 1,485 cells from (5, 23) to (23, 67).
extern const FixedPicture TitlePicture;
// 1,817 cells from (0, 7) to (22, 63).
extern const FixedPicture ExitPicture;

// Copy the picture into the page; the cursor and every state record are left alone.
void open_scn(PageView page);
void close_sc(PageView page);

}  // namespace kib
