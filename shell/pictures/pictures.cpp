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

void show(const Picture& picture, TextPage& page) {
  std::copy(picture.cells.begin(), picture.cells.end(), page.begin() + picture.first_cell);
}

}  // namespace

const Picture TitlePicture{5 * kRowBytes + 23 * 2, kTitleRun};
const Picture ExitPicture{0 * kRowBytes + 7 * 2, kExitRun};

void open_scn(TextPage& page) {
  show(TitlePicture, page);
}
void close_sc(TextPage& page) {
  show(ExitPicture, page);
}

}  // namespace kib
