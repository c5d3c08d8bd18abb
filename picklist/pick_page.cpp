// SPDX-License-Identifier: MIT
#include "picklist/pick_page.h"

#include "console/colour_plane.h"

namespace kib {
namespace {

// Reads the screen's shape from the BIOS data and gives the pick lists access to single cells.
// PickPage settles once, when built, whether it must wait for a retrace. Its write, copy_out and
// copy_in then ignore cells off the page, wait if needed, and move character and attribute
// together.
constexpr std::uint8_t kMonochromeBits = 0x30;
constexpr std::uint8_t kEgaInactiveBit = 0x08;
constexpr std::uint8_t kFewestRows = 10;

}  // namespace

ScreenGeometry read_geometry(BiosData& bios) {
  const std::uint8_t last_row = bios.data_byte(bios_data::kLastRow);
  const std::uint8_t adapter = bios.data_byte(bios_data::kAdapterInfo);
  // Both bits must be set; a plain test for non-zero would also take 10h or 20h for monochrome.
  const bool monochrome =
      (bios.data_byte(bios_data::kEquipment) & kMonochromeBits) == kMonochromeBits;
  const bool no_ega_or_vga = adapter == 0 || (adapter & kEgaInactiveBit) != 0;
  // A last row of 24 gives 25 rows; for a value of 10 or less, such as 0, kScreenRows is used
  // instead.
  return ScreenGeometry{
      static_cast<std::uint16_t>(last_row > kFewestRows ? last_row + 1 : kScreenRows),
      bios.data_byte(bios_data::kColumns), monochrome, !monochrome && no_ega_or_vga};
}

PickPage::PickPage(Console& console)
    : page_(console.screen.page()),
      colours_(console.screen.colour_plane()),
      bios_(console.bios),
      retrace_wait_(read_geometry(console.bios).retrace_wait) {}

bool PickPage::on_page(int row, int col) {
  return row >= 0 && row < kScreenRows && col >= 0 && col < kScreenCols;
}

// A colour adapter without EGA or VGA shows snow when the page is written outside a
// retrace: wait for the status bit to drop, then to rise again.
void PickPage::wait_for_retrace() {
  if (!retrace_wait_) return;
  // A retrace already under way may be nearly over, so it is let pass to have the next one from
  // its start.
  while ((bios_.read_port(kColourStatusPort) & kRetraceBit) != 0) {
  }
  while ((bios_.read_port(kColourStatusPort) & kRetraceBit) == 0) {
  }
}

void PickPage::write(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  if (!on_page(row, col)) return;
  wait_for_retrace();
  std::uint8_t* const cell = page_.cell(row, col);
  cell[0] = ch;
  cell[1] = attr;
  colours_.set(row * page_.columns() + col, 1, ColourPair{});
}

void PickPage::copy_out(int row, int col, std::uint8_t* cell) {
  if (!on_page(row, col)) return;
  wait_for_retrace();
  const std::uint8_t* const on_page = page_.cell(row, col);
  cell[0] = on_page[0];
  cell[1] = on_page[1];
}

// Unlike write, this leaves the colour plane as it is; the caller brings the colours back.
void PickPage::copy_in(int row, int col, const std::uint8_t* cell) {
  if (!on_page(row, col)) return;
  wait_for_retrace();
  std::uint8_t* const on_page = page_.cell(row, col);
  on_page[0] = cell[0];
  on_page[1] = cell[1];
}

}  // namespace kib
