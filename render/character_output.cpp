// SPDX-License-Identifier: MIT
#include "render/render_state.h"
#include "render/wrap16.h"

namespace kib {
namespace {

constexpr std::int16_t kLastRow = kScreenRows - 1;

// The scroll routines pass only the low byte of a row or a line count to the video service; a
// column keeps 16 bits, as a wide page's columns reach past 255.
std::uint8_t low_byte(std::int16_t value) {
  return static_cast<std::uint8_t>(value);
}

Window window_of(std::int16_t top, std::int16_t left, std::int16_t bottom, std::int16_t right) {
  return Window{low_byte(top), static_cast<std::uint16_t>(left), low_byte(bottom),
                static_cast<std::uint16_t>(right)};
}

}  // namespace

void read_byte_from_service(RenderContext& ctx) {
  RenderState& rs = ctx.render;
  // Cleared before the outcome is known, so a closed file, a failed read and the end of the file
  // all leave 0 behind.
  rs.CurChar = 0;
  if (!ctx.ViewFile.open) {
    rs.FileStatus = file_status::kNoFileOpen;
    return;
  }
  std::uint8_t byte = 0;
  std::uint16_t got = 0;
  const DosError error = ctx.files.read(ctx.ViewFile.handle, &byte, 1, got);
  if (error != dos_error::kNone) {
    rs.FileStatus = static_cast<std::int16_t>(error & 0xFF);
  } else if (got == 1) {
    rs.FileStatus = file_status::kOk;
    rs.CurChar = byte;
  } else {
    rs.FileStatus = file_status::kEndOfFile;
  }
}

void end_line_at_carriage_return(RenderContext& ctx) {
  // Overwrites CurChar and FileStatus: after a carriage return that is the file's last byte they
  // hold 0 and end of file, and the line still ends.
  read_byte(ctx);
  new_line(ctx);
}

void new_line(RenderContext& ctx) {
  RenderState& rs = ctx.render;
  // The pause comes before the cursor moves or the page scrolls, so the top row is still on view
  // while the key is awaited.
  if (rs.PagePause > 0) page_pause(ctx);
  rs.CursorCol = 0;
  rs.CursorRow = add16(rs.CursorRow, 1);
  if (rs.CursorRow > kLastRow) {
    // Row 0 has to be stored before scrlup pushes it off the page.
    if (rs.ScrollbackBuffer != 0) store_top_line(ctx);
    std::int16_t top = 0, left = 0, bottom = kLastRow, lines = 1;
    auto right = static_cast<std::int16_t>(ctx.page().shape().last_col());
    scrlup(ctx.console.screen, top, left, bottom, right, lines);
    // Without this, put_char would go on drawing through the view taken before the scroll.
    ctx.page_moved();
    // However far below the page the cursor stood, the page scrolls by one row only.
    rs.CursorRow = kLastRow;
  }
}

void scrlup(Screen& screen, std::int16_t& top, std::int16_t& left, std::int16_t& bottom,
            std::int16_t& right, std::int16_t& lines) {
  screen.scroll_up(low_byte(lines), window_of(top, left, bottom, right), kNormalAttr);
}

void scrldn(Screen& screen, std::int16_t& top, std::int16_t& left, std::int16_t& bottom,
            std::int16_t& right, std::int16_t& lines) {
  screen.scroll_down(low_byte(lines), window_of(top, left, bottom, right), kNormalAttr);
}

}  // namespace kib
