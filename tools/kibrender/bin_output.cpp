// SPDX-License-Identifier: MIT
#include <cstdio>
#include <vector>

#include "tools/kibrender/outputs.h"

namespace kibrender {

// The rows kept in the scroll-back store, oldest first, then the 25 rows of the page.
bool write_bin(kib::Viewer& viewer) {
  const kib::RenderState& rs = viewer.render;
  const kib::ScrollbackStore store = viewer.scrollback_store();
  std::vector<std::uint8_t> image;
  const kib::PageView page = viewer.page();
  const std::int32_t step = kib::line_record_step(page.shape());
  const std::int32_t stored = rs.ScrollbackUsed == 1 ? (store.size - rs.ScrollbackPos) / step : 0;
  for (std::int32_t n = 1; n <= stored; ++n) {
    const std::int32_t record_top = store.size - step * (n - 1);
    for (int j = 0; j < page.shape().row_bytes(); ++j) image.push_back(store.block[record_top - j]);
  }
  image.insert(image.end(), page.begin(), page.end());
  return std::fwrite(image.data(), 1, image.size(), stdout) == image.size();
}

}  // namespace kibrender
