// SPDX-License-Identifier: MIT
#include <cstdio>
#include <vector>

#include "tools/kibrender/outputs.h"

namespace kibrender {

// The rows kept in the scroll-back store, oldest first, then the 25 rows of the page.
bool write_bin(kib::Viewer& viewer) {
  const kib::RenderState& rs = viewer.render;
  const std::span<std::uint8_t> block = viewer.console.memory.block(rs.ScrollbackBuffer);
  std::vector<std::uint8_t> image;
  const std::int32_t stored =
      rs.ScrollbackUsed == 1 ? (rs.ScrollbackSize - rs.ScrollbackPos) / kib::kLineRecordStep : 0;
  for (std::int32_t n = 1; n <= stored; ++n) {
    const std::int32_t record_top = rs.ScrollbackSize - kib::kLineRecordStep * (n - 1);
    for (int j = 0; j < kib::kRowBytes; ++j) image.push_back(block[record_top - j]);
  }
  image.insert(image.end(), viewer.page().begin(), viewer.page().end());
  return std::fwrite(image.data(), 1, image.size(), stdout) == image.size();
}

}  // namespace kibrender
