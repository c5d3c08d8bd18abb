// SPDX-License-Identifier: MIT
#include "console/terminal/presenter.h"

#include <algorithm>
#include <string_view>

namespace kib::terminal {
namespace {

// Turns a text page into the escape sequences that bring the terminal up to date. A frame keeps a
// fixed order: a clear when the screen's state is unknown, then the changed cells, then the
// cursor. The clear must come first because it empties the records of cells and cursor that the
// later steps compare against. Resizing, panning and drawing share the layout fields, which map
// page columns to terminal columns. exit_picture() uses none of this state and paints with a
// painter of its own.
constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";

// Takes places counted from 0, while the terminal counts from 1: row 4, column 9 becomes ESC
// [5;10H.
void append_cursor_move(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(col + 1);
  out += 'H';
}

std::uint8_t code_at(ConstPageView page, int row, int col) {
  return page.cell(row, col)[0];
}

std::uint8_t attr_at(ConstPageView page, int row, int col) {
  return page.cell(row, col)[1];
}

bool blank_code(std::uint8_t code) {
  return code == ' ' || code == 0x00 || code == 0xFF;
}

// The attribute as the painter takes it: while bit 7 blinks it is cleared (the cell in its
// phase, a hidden one as its background alone), otherwise it brightens the background.
std::uint8_t painted_attr(std::uint8_t attr, Bit7 bit7, bool hidden) {
  if (bit7 == Bit7::kBrightBackground) return attr;
  // 0x70 keeps the background bits alone, 0x7F drops just the blink bit: 0x9E becomes 0x10 when
  // hidden and 0x1E when visible.
  return static_cast<std::uint8_t>(attr & (hidden ? 0x70 : 0x7F));
}

}  // namespace

Presenter::Presenter(ColourDepth depth, TerminalSize size) : painter_(depth) {
  resize(size);
}

void Presenter::resize(TerminalSize size) {
  size_ = size;
  origin_row_ = std::max(0, (size.rows - kScreenRows) / 2);
  lay_out(page_cols_);
  // A terminal that is still too small gets the notice again, with its new size.
  notice_shown_ = false;
}

// A page that fits is centred; a wider one fills the terminal's width from its left edge.
void Presenter::lay_out(int columns) {
  page_cols_ = columns;
  // A 132-column page on 100 columns shows 100 from origin 0, with shown_from_ held to 0 to 32; an
  // 80-column page there starts at column 10.
  shown_cols_ = std::clamp(size_.cols, 1, columns);
  origin_col_ = std::max(0, (size_.cols - shown_cols_) / 2);
  shown_from_ = std::clamp(shown_from_, 0, page_cols_ - shown_cols_);
  shown_.lay_out(shown_cols_);
  clean_ = false;
}

// Leaves clean_ alone when the width is unchanged, so the next frame repaints just the cells that
// differ at their place in the window.
void Presenter::pan(int by, int columns) {
  if (columns != page_cols_) lay_out(columns);
  shown_from_ = std::clamp(shown_from_ + by, 0, page_cols_ - shown_cols_);
}

bool Presenter::page_fits() const {
  return size_.rows >= kScreenRows && size_.cols >= kScreenCols;
}

const ColourPlane Presenter::kNoColourPlane;

void Presenter::present(ConstPageView page, CursorPlace cursor, bool blink_visible,
                        std::string& out, const ColourPlane& colours) {
  if (!page_fits()) return present_notice(out);
  if (page.columns() != page_cols_) {
    shown_from_ = 0;
    lay_out(page.columns());
  }
  // Built apart from `out`, so that a frame with no changes adds nothing, not even the update
  // brackets.
  std::string frame;
  if (!clean_) clear(frame);
  draw_changes(page, colours, blink_visible, frame);
  place_cursor(cursor, frame);
  if (frame.empty()) return;
  out += kBeginUpdate;
  out += frame;
  out += kEndUpdate;
}

void Presenter::present_notice(std::string& out) {
  if (notice_shown_) return;
  const std::string size =
      "this terminal is " + std::to_string(size_.cols) + " x " + std::to_string(size_.rows) + ".";
  const std::string lines[] = {"kibview needs 80 x 25 at least;", size, "Enlarge it to go on,",
                               "or press ESC until kibview ends."};
  out += "\x1b[0m\x1b[2J\x1b[?25l";
  for (int row = 0; row < std::min<int>(std::size(lines), size_.rows); ++row) {
    append_cursor_move(out, row, 0);
    out += std::string_view(lines[row]).substr(0, static_cast<std::size_t>(size_.cols));
  }
  notice_shown_ = true;
  // The notice has overwritten the page, so the next page frame must start with a clear.
  clean_ = false;
}

void Presenter::clear(std::string& out) {
  // Attributes are reset before erasing, since many terminals erase with the current background
  // colour.
  out += "\x1b[0m\x1b[2J";
  painter_.forget();
  forget_cells();
  at_row_.reset();
  at_col_.reset();
  cursor_shown_.reset();
  clean_ = true;
}

void Presenter::draw_changes(ConstPageView page, const ColourPlane& colours, bool blink_visible,
                             std::string& out) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < shown_cols_; ++col) {
      const int page_col = shown_from_ + col;
      const std::uint8_t attr = attr_at(page, row, page_col);
      const bool hidden = bit7_ == Bit7::kBlink && blinks(attr) && !blink_visible;
      const std::uint8_t code = hidden ? std::uint8_t{' '} : code_at(page, row, page_col);
      // The look is compared after the blink phase is applied, so a phase change resends blinking
      // cells and leaves steady ones alone. The colour plane is indexed by page column, the cache
      // by window column.
      const pc::CellLook look{code, painted_attr(attr, bit7_, hidden),
                              colours.at(row * page_cols_ + page_col)};
      if (!shown_.update(row, col, look)) continue;
      move_to(row, col, out);
      painter_.paint(out, code, look.attr, look.pair);
      // After the terminal's last column the cursor waits to wrap: its place is not known.
      if (origin_col_ + col + 1 >= size_.cols) {
        at_col_.reset();
      } else {
        // Painting moves the terminal's cursor one column on, so a run of changed cells needs a
        // single move.
        at_col_ = col + 1;
      }
    }
  }
}

void Presenter::move_to(int row, int col, std::string& out) {
  // An unset place equals no number, so an unknown position forces a move.
  if (at_row_ == row && at_col_ == col) return;
  append_cursor_move(out, origin_row_ + row, origin_col_ + col);
  at_row_ = row;
  at_col_ = col;
}

void Presenter::place_cursor(CursorPlace cursor, std::string& out) {
  // With the window starting at page column 32, a cursor in page column 50 lands in window column
  // 18.
  const int col = cursor.col - shown_from_;
  const bool visible = cursor.visible() && col >= 0 && col < shown_cols_;
  if (visible) move_to(cursor.row, col, out);
  if (cursor_shown_ == visible) return;
  out += visible ? "\x1b[?25h" : "\x1b[?25l";
  cursor_shown_ = visible;
}

std::string exit_picture(ConstPageView page, int rows, Bit7 bit7, ColourDepth depth,
                         TerminalSize terminal) {
  std::string out = "\x1b[0m";
  if (terminal.cols < kExitPictureMinColumns) return out;
  const int last = std::clamp(rows, 0, kScreenRows);
  // The rows that fit above the prompt's line.
  const int first = std::max(0, last - std::max(0, terminal.rows - 1));
  CellPainter painter(depth);
  const auto painted = [&](int row, int col) {
    return painted_attr(attr_at(page, row, col), bit7, false);
  };
  for (int row = first; row < last; ++row) {
    int end = std::min(page.columns(), terminal.cols);
    // A blank cell on a coloured background can still be seen, so trimming stops there.
    while (end > 0 && blank_code(code_at(page, row, end - 1)) &&
           painted_background_of(painted(row, end - 1)) == 0) {
      --end;
    }
    for (int col = 0; col < end; ++col)
      painter.paint(out, code_at(page, row, col), painted(row, col));
    // The reset comes before the new line, so that a line scrolled in does not take on the row's
    // background.
    out += "\x1b[0m\r\n";
    painter.forget();
  }
  return out;
}

}  // namespace kib::terminal
