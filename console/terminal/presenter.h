// SPDX-License-Identifier: MIT
// Shows the text page on the terminal: each frame sends only the cells that look different
// from what the terminal shows, draws attribute bit 7 as the screen's mode says (blinking cells
// in the phase it is given, or bright backgrounds), and places or hides the cursor. The page sits
// centred in a larger terminal; in a smaller one a notice of the size needed takes its place until
// the terminal is large enough again. A page wider than a terminal of 80 columns or more is shown
// through a window as wide as the terminal, from the page column that pan() moves.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/colour_plane.h"
#include "console/pc/cell_cache.h"
#include "console/screen.h"
#include "console/terminal/cell_painter.h"
#include "console/terminal/colour.h"

namespace kib::terminal {

struct TerminalSize {
  int rows = 0;
  int cols = 0;
  bool operator==(const TerminalSize&) const = default;
};

struct CursorPlace {
  std::uint8_t row = kHiddenCursorRow;
  std::uint8_t col = 0;
  bool visible() const { return row < kScreenRows && col < kScreenCols; }
};

class Presenter {
 public:
  Presenter(ColourDepth depth, TerminalSize size);

  // A new terminal size: the screen is cleared and drawn anew.
  void resize(TerminalSize size);
  // What the terminal shows is unknown (it was handed to someone else): draw it all anew.
  void forget() { clean_ = false; }
  // The cells shown are not to be trusted: the next frame paints every one of them, without
  // clearing first. Some fonts draw line and block glyphs a pixel beyond their cell; painting
  // only the cells that changed leaves such traces of the previous picture between them.
  void forget_cells() { shown_.forget(); }

  // Whether the terminal shows all `columns` of a page.
  bool shows_whole_page(int columns) const { return size_.cols >= columns; }
  // The window of a wide page goes back to the page's left edge, or moves `by` columns, held
  // at the page's edges (of a page `columns` wide).
  void pan_to_left_edge() { shown_from_ = 0; }
  void pan(int by, int columns);

  // What bit 7 means in the frames from now on (blinking at first).
  void set_bit7(Bit7 meaning) { bit7_ = meaning; }
  Bit7 bit7() const { return bit7_; }

  // Appends the frame that makes the terminal show `page` and its colour plane with `cursor`,
  // blinking cells visible or not; nothing when it shows that already.
  void present(ConstPageView page, CursorPlace cursor, bool blink_visible, std::string& out,
               const ColourPlane& colours = kNoColourPlane);

 private:
  bool page_fits() const;

  static const ColourPlane kNoColourPlane;

  void present_notice(std::string& out);
  void clear(std::string& out);
  void draw_changes(ConstPageView page, const ColourPlane& colours, bool blink_visible,
                    std::string& out);
  void move_to(int row, int col, std::string& out);
  void place_cursor(CursorPlace cursor, std::string& out);

  TerminalSize size_;
  int origin_row_ = 0;
  int origin_col_ = 0;
  bool clean_ = false;  // the screen has been cleared since the last size change or forget
  bool notice_shown_ = false;
  CellPainter painter_;
  Bit7 bit7_ = Bit7::kBlink;
  // The page's width the layout was made for, the terminal columns it shows, the first page
  // column shown, and what each shown cell looks like (kScreenRows rows of shown_cols_).
  void lay_out(int columns);
  int page_cols_ = kScreenCols;
  int shown_cols_ = kScreenCols;
  int shown_from_ = 0;
  pc::CellCache shown_;
  // Where the terminal's cursor is (page coordinates) and whether it shows; unknown when unset.
  std::optional<int> at_row_;
  std::optional<int> at_col_;
  std::optional<bool> cursor_shown_;
};

// The picture left on the normal screen when the program ends: rows 0 to rows - 1 of the page
// in their colours (blinking cells steady), each ending with attributes reset and a new line,
// blank cells on black at a row's end left out. Made to fit `terminal`, so that no row wraps:
// each row clipped to its width, and only the last rows that fit above the prompt's line; in
// a terminal narrower than kExitPictureMinColumns, where too little of it would be left to
// read, nothing at all.
inline constexpr int kExitPictureMinColumns = 57;
std::string exit_picture(ConstPageView page, int rows, Bit7 bit7, ColourDepth depth,
                         TerminalSize terminal);

}  // namespace kib::terminal
