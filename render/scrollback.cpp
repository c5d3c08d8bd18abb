// SPDX-License-Identifier: MIT
#include <algorithm>

#include "render/render_state.h"

namespace kib {
namespace {

constexpr std::int16_t kLastRow = kScreenRows - 1;

// The block offset of a position (in the DOS block its low 16 bits); a byte outside the block
// is neither written nor read.
std::uint8_t* block_byte(const ScrollbackStore& store, std::int32_t position) {
  const std::size_t offset = store.sixteen_bit_offsets ? static_cast<std::uint16_t>(position)
                                                       : static_cast<std::uint32_t>(position);
  return offset < store.block.size() ? &store.block[offset] : nullptr;
}

// Which stored row of the file the record whose highest byte is at `top` is: 0 for the first.
std::size_t stored_index(const ScrollbackStore& store, PageShape shape, std::int32_t top) {
  return static_cast<std::size_t>((store.size - top) / line_record_step(shape));
}

// Row 0's colours beside its record, once any stored row has colours of its own.
void store_top_colours(RenderContext& ctx, std::size_t index) {
  std::vector<ColourRow>& stored = ctx.stored_colours;
  if (stored.empty() && ctx.colours().row_clear(0)) return;
  stored.resize(index);
  const auto row = ctx.colours().row(0);
  stored.emplace_back(row.begin(), row.end());
}

}  // namespace

void store_top_line(RenderContext& ctx) {
  RenderState& rs = ctx.render;
  const PageView page = ctx.page();
  const int record_bytes = line_record_bytes(page.shape());
  if (rs.ScrollbackPos < record_bytes) return;  // full: later rows are lost
  rs.ScrollbackUsed = 1;
  const auto record = std::span(page.data(), static_cast<std::size_t>(record_bytes));
  std::copy(record.begin(), record.end(), ctx.line_stage.begin());
  const ScrollbackStore store = ctx.scrollback_store();
  // Byte j of the record goes to offset ScrollbackPos - j: the record lies reversed below it.
  const std::int32_t top = rs.ScrollbackPos;
  store_top_colours(ctx, stored_index(store, page.shape(), top));
  const std::int32_t bottom = top - (record_bytes - 1);
  if ((top <= 0xFFFF || !store.sixteen_bit_offsets) &&
      static_cast<std::size_t>(top) < store.block.size()) {
    std::reverse_copy(record.begin(), record.end(), store.block.begin() + bottom);
  } else {
    for (int j = 0; j < record_bytes; ++j) {
      if (std::uint8_t* byte = block_byte(store, top - j)) *byte = record[j];
    }
  }
  rs.ScrollbackPos = bottom;
}

void review_step(RenderContext& ctx, KeyText& wait_key) {
  RenderState& rs = ctx.render;
  if (rs.ScrollbackUsed != 1) return;
  const ScrollbackStore store = ctx.scrollback_store();
  if (rs.ScrollbackPos < store.size) {
    const PageShape shape = ctx.page().shape();
    const int record_bytes = line_record_bytes(shape);
    std::int16_t top = 0, left = 0, bottom = kLastRow, lines = 1;
    auto right = static_cast<std::int16_t>(shape.last_col());
    scrldn(ctx.console.screen, top, left, bottom, right, lines);
    ctx.page_moved();
    for (int k = 0; k < record_bytes; ++k) {
      const std::uint8_t* byte = block_byte(store, rs.ScrollbackPos + k);
      ctx.line_stage[k] = byte != nullptr ? *byte : 0;
    }
    const std::size_t index =
        stored_index(store, shape, rs.ScrollbackPos + line_record_step(shape));
    rs.ScrollbackPos += line_record_step(shape);
    const PageView page = ctx.page();
    for (int i = 0; i < record_bytes; ++i) {
      page[i] = static_cast<std::uint8_t>(ctx.line_stage[record_bytes - 1 - i]);
    }
    if (index < ctx.stored_colours.size()) ctx.colours().set_row(0, ctx.stored_colours[index]);
  }
  wait_key = KeyText{};
}

}  // namespace kib
