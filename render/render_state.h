// SPDX-License-Identifier: MIT
// The renderer: the render state, and the operations through which every byte of a viewed file
// reaches the text page — reading it, drawing it, advancing the line, scrolling, storing the
// rows that scroll off, reviewing them, and pausing after each screenful.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "console/colour_plane.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "render/wrap16.h"

namespace kib {

struct RenderState {
  std::int16_t CursorRow = 0;
  std::int16_t CursorCol = 0;
  std::int16_t TextAttr = 0;  // low 8 bits used
  std::int16_t CurChar = 0;   // 0-255
  std::int16_t FileStatus = 0;
  std::int16_t PagePause = 0;
  std::int16_t DisplaySpeed = 0;
  std::uint16_t ScrollbackBuffer = 0;  // memory block; 0 = none
  std::int32_t ScrollbackSize = 0;
  std::int32_t ScrollbackPos = 0;
  std::int16_t ScrollbackUsed = 0;
  std::int16_t PageLineCount = 0;
};

namespace file_status {
inline constexpr std::int16_t kOk = 0;
inline constexpr std::int16_t kNoFileOpen = 98;
inline constexpr std::int16_t kEndOfFile = 99;
}  // namespace file_status

// The one file open for viewing.
struct ViewFileRef {
  std::uint16_t handle = 0;
  bool open = false;
};

// A line record: row 0 of the page and the character of cell (1, 0).
constexpr int line_record_bytes(PageShape shape) {
  return shape.row_bytes() + 1;
}
// Records lie this far apart in the scroll-back block: each overwrites the last byte of the one
// stored before it.
constexpr int line_record_step(PageShape shape) {
  return shape.row_bytes();
}
inline constexpr int kLineRecordBytes = line_record_bytes(kClassicShape);
inline constexpr int kLineRecordStep = line_record_step(kClassicShape);
// The words a line record passes through on its way to and from the block, one a byte.
using LineStage = std::vector<std::uint16_t>;

// The scroll-back store of a page wider than 80 columns lies in the host's memory, outside the
// DOS arena: as many records as the largest DOS block holds at 80 columns (409), each of the
// page's width, laid out as in the DOS block, the highest offset S the same 95 bytes above the
// records' last step.
inline constexpr std::int32_t kLargestStoreSize = 65535;
inline constexpr std::int32_t kWideStoreRecords =
    (kLargestStoreSize - kLineRecordBytes) / kLineRecordStep + 1;
constexpr std::int32_t wide_store_size(PageShape shape) {
  return kWideStoreRecords * line_record_step(shape) +
         (kLargestStoreSize - kWideStoreRecords * kLineRecordStep);
}

// Where the rows that scroll off go: the block and its highest offset S. Positions in the DOS
// block are taken by their low 16 bits; in a wide page's store they are offsets as they are.
struct ScrollbackStore {
  std::span<std::uint8_t> block;
  std::int32_t size;
  bool sixteen_bit_offsets;
};

struct RenderContext {
  explicit RenderContext(Console& c)
      : console(c),
        files(c.files),
        line_stage(static_cast<std::size_t>(line_record_bytes(c.screen.page().shape()))),
        page_(c.screen.page()),
        colours_(c.screen.colour_plane()) {
    measure_page();
  }

  // The text page. A screen may keep it elsewhere after a scroll (see Screen::page), so the
  // scroll routines' callers take it afresh with page_moved().
  PageView page() const { return page_; }
  void page_moved() { page_ = console.screen.page(); }
  // The page's measures, kept at hand for put_char: the bytes of a row, the offset of the last
  // cell, the last column.
  std::int32_t row_bytes() const { return row_bytes_; }
  std::int32_t last_cell_offset() const { return last_cell_offset_; }
  std::int16_t last_col() const { return last_col_; }
  // The screen's page has a new width: the line records and the store follow it.
  void page_reshaped() {
    page_moved();
    measure_page();
    line_stage.assign(static_cast<std::size_t>(line_record_bytes(page_.shape())), 0);
    if (page_.columns() > kScreenCols && render.ScrollbackBuffer != 0) {
      wide_store.assign(static_cast<std::size_t>(wide_store_size(page_.shape())) + 1, 0);
    } else {
      wide_store.clear();
    }
  }
  ScrollbackStore scrollback_store() {
    if (wide_store.empty()) {
      return {console.memory.block(render.ScrollbackBuffer), render.ScrollbackSize, true};
    }
    return {wide_store, wide_store_size(page_.shape()), false};
  }

  // The colour plane beside the page.
  ColourPlane& colours() { return colours_; }
  // The colours the cells drawn now take: a file's current pair while it is drawn; none
  // otherwise, so that key hints and lists draw plain cells, clearing the plane where they
  // write.
  const ColourPair& pen() const { return *pen_; }
  void draw_with(const ColourPair& pair) { pen_ = &pair; }
  void draw_plain() { pen_ = &kPlainPen; }
  // Gives `count` cells from `cell` on the pen's colours; nothing to do while both are plain.
  void colour_cells(int cell, int count) {
    if (!(colours_.clear() && pen_->empty())) colours_.set(cell, count, *pen_);
  }

  Console& console;
  DosFiles& files;  // the viewed file's service, reached for every byte
  RenderState render;
  ViewFileRef ViewFile;
  LineStage line_stage;
  // The colour planes of the rows in the scroll-back store, the k-th stored row of the file
  // k-th; empty while none of them had colours of its own.
  std::vector<ColourRow> stored_colours;
  // The scroll-back block of a page wider than 80 columns; empty for an 80-column page.
  std::vector<std::uint8_t> wide_store;

 private:
  static constexpr ColourPair kPlainPen{};
  void measure_page() {
    row_bytes_ = page_.shape().row_bytes();
    last_cell_offset_ = page_.shape().bytes() - 2;
    last_col_ = static_cast<std::int16_t>(page_.shape().last_col());
  }

  PageView page_;
  std::int32_t row_bytes_ = 0;
  std::int32_t last_cell_offset_ = 0;
  std::int16_t last_col_ = 0;
  ColourPlane& colours_;
  const ColourPair* pen_ = &kPlainPen;
};

inline constexpr std::int16_t kCtrlZ = 26;
inline constexpr std::int16_t kCarriageReturn = 13;
inline constexpr std::int16_t kLineFeed = 10;

// Column 0 of the next row; past the bottom row the top row is stored and the page scrolls.
void new_line(RenderContext& ctx);
// The general path of read_byte: a read request to the file's service.
void read_byte_from_service(RenderContext& ctx);
// A carriage return: the next byte is read and dropped (the line feed of a CR LF pair,
// whatever it is), then the line ends.
void end_line_at_carriage_return(RenderContext& ctx);

// Reads the next byte of ViewFile into CurChar; FileStatus non-zero at end of file (99), with
// no file open (98) or on a failed read (the DOS error code); CurChar is then 0. Every byte of
// a viewed file comes through here and put_char, so both are kept inline.
inline void read_byte(RenderContext& ctx) {
  std::uint8_t byte;
  // Only an open file has read-ahead: closing a handle takes its read-ahead away.
  if (ctx.files.read_ahead(ctx.ViewFile.handle, byte)) {
    ctx.render.FileStatus = file_status::kOk;
    ctx.render.CurChar = byte;
    return;
  }
  read_byte_from_service(ctx);
}

// Draws CurChar in TextAttr (and the pen's colours) at the cursor and advances it; CR ends the line
// and swallows the next byte, LF ends the line, Ctrl-Z is skipped, every other code is a glyph.
inline void put_char(RenderContext& ctx) {
  RenderState& rs = ctx.render;
  const std::int16_t ch = rs.CurChar;
  if (ch == kCtrlZ) return;
  if (ch == kCarriageReturn) {
    end_line_at_carriage_return(ctx);
    return;
  }
  if (ch == kLineFeed) {  // a line feed on its own, as Unix text ends its lines
    new_line(ctx);
    return;
  }
  // A cursor that a cursor command left off the page draws nothing, but still advances.
  const std::int16_t col = rs.CursorCol;
  const std::int32_t offset = std::int32_t{rs.CursorRow} * ctx.row_bytes() + std::int32_t{col} * 2;
  if (offset >= 0 && offset <= ctx.last_cell_offset()) {
    std::uint8_t* cell = ctx.page().data() + offset;
    const auto attr = static_cast<std::uint8_t>(rs.TextAttr);
    cell[0] = static_cast<std::uint8_t>(ch);
    cell[1] = attr;
    ctx.colour_cells(offset / 2, 1);
  }
  rs.CursorCol = add16(col, 1);
  if (rs.CursorCol > ctx.last_col()) new_line(ctx);
}

// The window-scroll routines: the low byte of each argument goes to INT 10h, fill 07h.
void scrlup(Screen& screen, std::int16_t& top, std::int16_t& left, std::int16_t& bottom,
            std::int16_t& right, std::int16_t& lines);
void scrldn(Screen& screen, std::int16_t& top, std::int16_t& left, std::int16_t& bottom,
            std::int16_t& right, std::int16_t& lines);

// Copies row 0 (and the character of cell (1, 0)) into the scroll-back block, newest lowest.
void store_top_line(RenderContext& ctx);
// One Up-arrow after the end of a file: the page moves down a row and the next older stored
// row comes back at the top. Takes the key by emptying `wait_key`, once anything was stored.
void review_step(RenderContext& ctx, KeyText& wait_key);

// Counts a line advance; every 24th waits for any key.
void page_pause(RenderContext& ctx);

}  // namespace kib
