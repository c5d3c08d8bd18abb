#include "render/render_state.h"
#include "render/wrap16.h"

namespace kib {
namespace {

constexpr std::int16_t kCtrlZ = 26;
constexpr std::int16_t kCarriageReturn = 13;
constexpr std::int16_t kLastCol = kScreenCols - 1;
constexpr std::int16_t kLastRow = kScreenRows - 1;

}  // namespace

void put_char(RenderContext& ctx) {
  RenderState& rs = ctx.render;
  if (rs.CurChar == kCtrlZ) return;
  if (rs.CurChar == kCarriageReturn) {
    read_byte(ctx);  // the line feed of a CR LF pair, whatever it is
    new_line(ctx);
    return;
  }
  // A cursor that a cursor command left off the page draws nothing, but still advances.
  const std::int16_t col = rs.CursorCol;
  const std::int32_t offset = std::int32_t{rs.CursorRow} * kRowBytes + std::int32_t{col} * 2;
  if (offset >= 0 && offset <= kPageBytes - 2) {
    std::uint8_t* cell = ctx.page.data() + offset;
    const auto attr = static_cast<std::uint8_t>(rs.TextAttr);
    cell[0] = static_cast<std::uint8_t>(rs.CurChar);
    cell[1] = attr;
  }
  rs.CursorCol = add16(col, 1);
  if (rs.CursorCol > kLastCol) new_line(ctx);
}

void new_line(RenderContext& ctx) {
  RenderState& rs = ctx.render;
  if (rs.PagePause > 0) page_pause(ctx);
  rs.CursorCol = 0;
  rs.CursorRow = add16(rs.CursorRow, 1);
  if (rs.CursorRow > kLastRow) {
    if (rs.ScrollbackBuffer != 0) store_top_line(ctx);
    std::int16_t top = 0, left = 0, bottom = kLastRow, right = kLastCol, lines = 1;
    scrlup(ctx.console.screen, top, left, bottom, right, lines);
    rs.CursorRow = kLastRow;
  }
}

void scrlup(Screen& screen, std::int16_t& top, std::int16_t& left, std::int16_t& bottom,
            std::int16_t& right, std::int16_t& lines) {
  screen.scroll_up(static_cast<std::uint8_t>(lines),
                   Window{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left),
                          static_cast<std::uint8_t>(bottom), static_cast<std::uint8_t>(right)},
                   kNormalAttr);
}

void scrldn(Screen& screen, std::int16_t& top, std::int16_t& left, std::int16_t& bottom,
            std::int16_t& right, std::int16_t& lines) {
  screen.scroll_down(static_cast<std::uint8_t>(lines),
                     Window{static_cast<std::uint8_t>(top), static_cast<std::uint8_t>(left),
                            static_cast<std::uint8_t>(bottom), static_cast<std::uint8_t>(right)},
                     kNormalAttr);
}

}  // namespace kib
