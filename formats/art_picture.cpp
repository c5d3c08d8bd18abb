// SPDX-License-Identifier: MIT
#include "formats/art_picture.h"

namespace kib {

const ArtCell& ArtPicture::cell(std::size_t row, std::size_t column) const {
  // Static because a reference is returned: the blank has to outlive the call.
  static const ArtCell kBlank{};
  if (row >= rows.size() || column >= rows[row].size()) return kBlank;
  return rows[row][column];
}

std::size_t font_glyph(const ArtCell& cell, const ArtFont& font) {
  const bool second_set = font.glyph_count == 512 && (cell.attribute & 0x08) != 0;
  return cell.glyph + (second_set ? 256u : 0u);
}

std::uint8_t widen_vga_component(std::uint8_t value) {
  const unsigned v = value & 0x3Fu;
  // The top two bits refill the low two: 0x2A gives 0xA8 | 0x02 = 0xAA.
  return static_cast<std::uint8_t>(v << 2 | v >> 4);
}

}  // namespace kib
