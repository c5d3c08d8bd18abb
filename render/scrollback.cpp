// SPDX-License-Identifier: MIT
#include "render/render_state.h"

namespace kib {
namespace {

constexpr std::int16_t kLastRow = kScreenRows - 1;
constexpr std::int16_t kLastCol = kScreenCols - 1;

// The block offset of a position is its low 16 bits; a byte outside the block is neither
// written nor read.
std::uint8_t* block_byte(std::span<std::uint8_t> block, std::int32_t position) {
  const std::size_t offset = static_cast<std::uint16_t>(position);
  return offset < block.size() ? &block[offset] : nullptr;
}

}  // namespace

void store_top_line(RenderContext& ctx) {
  RenderState& rs = ctx.render;
  if (rs.ScrollbackPos < kLineRecordBytes) return;  // full: later rows are lost
  rs.ScrollbackUsed = 1;
  for (int j = 0; j < kLineRecordBytes; ++j) ctx.line_stage[j] = ctx.page()[j];
  const std::span<std::uint8_t> block = ctx.console.memory.block(rs.ScrollbackBuffer);
  for (int j = 0; j < kLineRecordBytes; ++j) {
    if (std::uint8_t* byte = block_byte(block, rs.ScrollbackPos)) {
      *byte = static_cast<std::uint8_t>(ctx.line_stage[j]);
    }
    rs.ScrollbackPos -= 1;
  }
  rs.ScrollbackPos += 1;
}

void review_step(RenderContext& ctx, KeyText& wait_key) {
  RenderState& rs = ctx.render;
  if (rs.ScrollbackUsed != 1) return;
  if (rs.ScrollbackPos < rs.ScrollbackSize) {
    std::int16_t top = 0, left = 0, bottom = kLastRow, right = kLastCol, lines = 1;
    scrldn(ctx.console.screen, top, left, bottom, right, lines);
    ctx.page_moved();
    const std::span<std::uint8_t> block = ctx.console.memory.block(rs.ScrollbackBuffer);
    for (int k = 0; k < kLineRecordBytes; ++k) {
      const std::uint8_t* byte = block_byte(block, rs.ScrollbackPos + k);
      ctx.line_stage[k] = byte != nullptr ? *byte : 0;
    }
    rs.ScrollbackPos += kLineRecordStep;
    for (int i = 0; i < kLineRecordBytes; ++i) {
      ctx.page()[i] = static_cast<std::uint8_t>(ctx.line_stage[kLineRecordBytes - 1 - i]);
    }
  }
  wait_key = KeyText{};
}

}  // namespace kib
