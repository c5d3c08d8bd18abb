// SPDX-License-Identifier: MIT
#include "shell/pictures/pictures.h"

#include <algorithm>

namespace kib {
namespace {

constexpr std::size_t kTitleCells = 1485;
constexpr std::size_t kExitCells = 1817;

// The cell runs, cut at build time from the pages that title.ans and exit.ans draw.
constexpr std::uint8_t kTitleRun[] = {
#include "title_cells.inc"
};
constexpr std::uint8_t kExitRun[] = {
#include "exit_cells.inc"
};
static_assert(sizeof kTitleRun == kTitleCells * 2);
static_assert(sizeof kExitRun == kExitCells * 2);

void show(const FixedPicture& picture, PageView page) {
  std::copy(picture.cells.begin(), picture.cells.end(), page.begin() + picture.first_cell);
}

}  // namespace

const FixedPicture TitlePicture{kClassicShape.cell_offset(5, 23), kTitleRun};
const FixedPicture ExitPicture{kClassicShape.cell_offset(0, 7), kExitRun};

void open_scn(PageView page) {
  show(TitlePicture, page);
}
void close_sc(PageView page) {
  show(ExitPicture, page);
}

}  // namespace kib
