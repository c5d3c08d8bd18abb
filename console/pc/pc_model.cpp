// SPDX-License-Identifier: MIT
#include "console/pc/pc_model.h"

namespace kib::pc {

std::uint8_t colour_vga_data_byte(std::uint16_t offset, int columns) {
  switch (offset) {
    case bios_data::kEquipment:
      return 0x20;  // 80 x 25 colour
    case bios_data::kColumns:
      return static_cast<std::uint8_t>(columns);
    case bios_data::kColumns + 1:
      return static_cast<std::uint8_t>(columns >> 8);
    case bios_data::kLastRow:
      return kScreenRows - 1;
    case bios_data::kAdapterInfo:
      return 0x60;  // VGA active: cells are written without waiting for the retrace
    default:
      return 0;
  }
}

void fill_blank_page(PageView page) {
  blank_cells(page.data(), page.shape().cells(), kNormalAttr);
}

}  // namespace kib::pc
