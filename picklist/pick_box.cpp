// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>

#include "console/colour_plane.h"
#include "picklist/pick_page.h"

namespace kib {
namespace {

// Places, draws and takes away the framed box of a pick list. open_pick_box works out the edges
// from the screen geometry, clips them to the page, saves what lies there, then blanks the area
// and draws the frame. close_pick_box clips the same box again to put everything back, so it needs
// the very box and block that open_pick_box returned. A place of 255 centres the box; other places
// count rows or columns from 1, with 0 taken as 1.
constexpr std::uint8_t kCentre = 255;

// Top-left corner, top edge, top-right corner, sides, bottom-left, bottom edge, bottom-right.
using FrameChars = std::array<std::uint8_t, 7>;
constexpr FrameChars kDoubleLine{0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC};
constexpr FrameChars kSingleLine{0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9};

FrameChars frame_chars(std::uint8_t style) {
  if (style == kDoubleFrame) return kDoubleLine;
  if (style == kSingleFrame) return kSingleLine;
  // A style that is neither of the two is itself the character for all seven places, so '*' gives
  // a box of asterisks.
  FrameChars same{};
  same.fill(style);
  return same;
}

// Box edges are worked out in 32 bits and kept in 16; one of a box far larger than any
// screen is held at the 16-bit limit, where it lies off the page either way.
std::int16_t edge(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, INT16_MIN, INT16_MAX));
}

// Floor division by 2, also for negative values.
std::int32_t half_floor(std::int32_t value) {
  return value >> 1;
}

// The part of the box that lies on the page; empty when top > bottom or left > right.
PickBox visible_part(const PickBox& box) {
  return PickBox{std::max<std::int16_t>(box.top, 0), std::max<std::int16_t>(box.left, 0),
                 std::min<std::int16_t>(box.bottom, kScreenRows - 1),
                 std::min<std::int16_t>(box.right, kScreenCols - 1)};
}

// Takes a part already clipped and not empty: a negative edge would wrap in the unsigned fields.
Window window_of(const PickBox& part) {
  return Window{static_cast<std::uint8_t>(part.top), static_cast<std::uint16_t>(part.left),
                static_cast<std::uint8_t>(part.bottom), static_cast<std::uint16_t>(part.right)};
}

bool is_empty(const PickBox& part) {
  return part.top > part.bottom || part.left > part.right;
}

// An empty part must be turned away before this, since a height or width below zero wraps to a
// huge count.
std::uint32_t cell_count(const PickBox& part) {
  return static_cast<std::uint32_t>(part.bottom - part.top + 1) *
         static_cast<std::uint32_t>(part.right - part.left + 1);
}

void save_cells(PickPage& page, const PickBox& part, std::span<std::uint8_t> save) {
  // Two bytes a cell, row by row: 13 rows of 18 columns need 468 bytes. If the block is too small,
  // nothing is copied at all.
  if (save.size() < cell_count(part) * 2) return;
  std::size_t at = 0;
  for (int row = part.top; row <= part.bottom; ++row) {
    for (int col = part.left; col <= part.right; ++col, at += 2) page.copy_out(row, col, &save[at]);
  }
}

void restore_cells(PickPage& page, const PickBox& part, std::span<const std::uint8_t> save) {
  if (save.size() < cell_count(part) * 2) return;
  std::size_t at = 0;
  for (int row = part.top; row <= part.bottom; ++row) {
    for (int col = part.left; col <= part.right; ++col, at += 2) page.copy_in(row, col, &save[at]);
  }
}

void blank_cells(PickPage& page, const PickBox& part, std::uint8_t attr) {
  for (int row = part.top; row <= part.bottom; ++row) {
    for (int col = part.left; col <= part.right; ++col) page.write(row, col, ' ', attr);
  }
}

void draw_frame_row(PickPage& page, const PickBox& box, int row, std::uint8_t left_corner,
                    std::uint8_t edge_char, std::uint8_t right_corner, std::uint8_t attr) {
  page.write(row, box.left, left_corner, attr);
  // The box comes here unclipped, so that an edge off the page is left out and not pulled in.
  // write drops such cells; the limits spare the loop from running over them.
  const int last = std::min<int>(box.right - 1, kScreenCols - 1);
  for (int col = std::max(box.left + 1, 0); col <= last; ++col)
    page.write(row, col, edge_char, attr);
  page.write(row, box.right, right_corner, attr);
}

void draw_frame(PickPage& page, const PickBox& box, const PickSettings& settings) {
  const FrameChars chars = frame_chars(settings.FrameStyle);
  const std::uint8_t attr = settings.FrameAttr;
  draw_frame_row(page, box, box.top, chars[0], chars[1], chars[2], attr);
  const int last = std::min<int>(box.bottom - 1, kScreenRows - 1);
  for (int row = std::max(box.top + 1, 0); row <= last; ++row) {
    page.write(row, box.left, chars[3], attr);
    page.write(row, box.right, chars[3], attr);
  }
  draw_frame_row(page, box, box.bottom, chars[4], chars[5], chars[6], attr);
}

}  // namespace

PickBox place_pick_box(const PickSettings& settings, const ScreenGeometry& geometry,
                       std::uint8_t row_place, std::uint8_t col_place, std::uint16_t inner_width,
                       std::uint16_t n) {
  const std::int32_t lowest_row = std::int32_t{geometry.R} - settings.BottomRowOffset;
  const std::int32_t last_col = std::int32_t{geometry.C} - 1;
  const std::int32_t width = inner_width;
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  if (row_place == kCentre) {
    // With a lowest row of 24 and 10 items, top is 13 halved, 6, and bottom is 24 - 6 = 18. That
    // leaves 11 rows inside: an odd remainder makes the box a row taller than its items need. A
    // long list holds top at 0.
    top = std::max<std::int32_t>(half_floor(lowest_row - n - 1), 0);
    bottom = lowest_row - top;
  } else {
    top = row_place == 0 ? 0 : row_place - 1;
    // A list too long for the space is cut at the lowest usable row. A top below that row gives
    // bottom < top, which is_empty catches.
    bottom = std::min<std::int32_t>(top + n + 1, lowest_row);
  }
  std::int32_t left = 0;
  std::int32_t right = 0;
  if (col_place == kCentre) {
    // Not held at 0: a box wider than the screen runs off both sides.
    left = half_floor(last_col - width - 1);
    right = last_col - left;
  } else {
    left = col_place == 0 ? 0 : col_place - 1;
    right = left + width + 1;
    if (right > last_col) {
      // Slides the box left until it fits: on 80 columns, place 70 and width 15 give 69 to 85,
      // which becomes 63 to 79.
      left -= right - last_col;
      right = last_col;
    }
  }
  return PickBox{edge(top), edge(left), edge(bottom), edge(right)};
}

OpenedPickBox open_pick_box(PickContext& ctx, std::uint8_t row_place, std::uint8_t col_place,
                            std::uint16_t inner_width, std::uint16_t n) {
  const PickSettings& settings = ctx.picks.Settings;
  const PickBox box = place_pick_box(settings, read_geometry(ctx.console.bios), row_place,
                                     col_place, inner_width, n);
  // The first interior cell is set even when the box is not drawn, for want of a visible part or
  // of memory for the save, so the caller still has a position for its items.
  OpenedPickBox opened{box, CellPos{edge(box.top + 1), edge(box.left + 1)}, std::nullopt};
  const PickBox part = visible_part(box);
  if (is_empty(part)) return opened;
  opened.ScreenSave = get_block(ctx.console.memory, ctx.memory, cell_count(part) * 2);
  if (!opened.ScreenSave) return opened;
  PickPage page(ctx.console);
  // Both saves must come before the blanking, because a cell written through PickPage also has its
  // colour pair reset.
  save_cells(page, part, ctx.console.memory.block(*opened.ScreenSave));
  ctx.console.screen.colour_plane().save_under(window_of(part));
  blank_cells(page, part, settings.NormalAttr);
  draw_frame(page, box, settings);
  return opened;
}

void close_pick_box(PickContext& ctx, const PickBox& box, std::uint16_t screen_save) {
  PickPage page(ctx.console);
  // copy_in leaves the colour plane alone, so restore_under has to bring the colours back. The
  // block is released last, after its cells have been read.
  restore_cells(page, visible_part(box), ctx.console.memory.block(screen_save));
  ctx.console.screen.colour_plane().restore_under(window_of(visible_part(box)));
  ctx.console.memory.release(screen_save);
}

}  // namespace kib
