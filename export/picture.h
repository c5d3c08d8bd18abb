// SPDX-License-Identifier: MIT
// The whole picture of a drawn file: every row that left the page while it was drawn, oldest
// first, then the page, without the dark rows at its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "console/screen.h"

namespace kib {

// The most rows a picture keeps: its last ones (10 MB of cells).
inline constexpr std::size_t kPictureMaxRows = 65535;

struct Picture {
  std::vector<std::uint8_t> cells;  // 160 bytes a row: code, attribute, code, attribute ...
  bool ice = false;                 // bit 7 of an attribute brightens the background
  std::size_t rows_cut = 0;         // rows left out at the top beyond kPictureMaxRows

  std::size_t rows() const { return cells.size() / kRowBytes; }
  std::span<const std::uint8_t> row(std::size_t r) const {
    return std::span(cells).subspan(r * kRowBytes, kRowBytes);
  }
};

// A row that shows nothing: every cell blank (code 0, 32 or 255) on background colour 0.
bool is_dark_row(std::span<const std::uint8_t> row, bool ice);

// The picture of rows that left the page (`departed`, 160 bytes each, of which `dropped` older
// ones were not kept) followed by `page`: trailing dark rows left out, never fewer than one
// row, at most the last kPictureMaxRows.
Picture whole_picture(std::span<const std::uint8_t> departed, std::uint64_t dropped,
                      const TextPage& page, bool ice);

}  // namespace kib
