// SPDX-License-Identifier: MIT
// The presenter's frames, read back through a model terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "console/pc/cp437.h"
#include "console/terminal/presenter.h"
#include "shell/pictures/pictures.h"
#include "support/page_text.h"
#include "terminal_screen_model.h"

namespace kib::terminal {
namespace {

// Drives a Presenter with text pages and checks the bytes it produces, either as a string or after
// a ScreenModel has interpreted them. A page goes through frame_of, which returns one frame; a
// test feeds that frame to the model, and expect_shows compares the model's cells with the page.
// The presenter remembers what it has sent, so a model has to receive the frames in order, unless
// the presenter was told to forget. An empty frame is the sign that nothing needed sending. The
// last tests cover the exit picture and pages wider than the terminal.
constexpr CursorPlace kHidden{};

using kib::test::blank_page;

// A cell is two bytes, the character code and then the attribute, so column 40 starts 80 bytes
// into its row. The view is passed by value, yet the writes reach the caller's page. Row and
// column must lie on the page, as neither is checked.
void set_cell(PageView page, int row, int col, std::uint8_t code, std::uint8_t attr) {
  page[row * kRowBytes + col * 2] = code;
  page[row * kRowBytes + col * 2 + 1] = attr;
}

// Every cell of the page as the model terminal shows it, the page's cell (0, 0) at
// (top, left); blinking cells visible.
void expect_shows(const test::ScreenModel& screen, ConstPageView page, int top = 0, int left = 0) {
  // Checked apart from the cells, so a sequence the model does not know fails the test even where
  // the cells happen to match.
  EXPECT_EQ(screen.faults, 0);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      const std::uint8_t code = page[row * kRowBytes + col * 2];
      const std::uint8_t attr = page[row * kRowBytes + col * 2 + 1];
      const test::ModelCell& cell = screen.at(top + row, left + col);
      // The first wrong cell ends this helper, so a broken frame gives one message and not up to
      // 2000; the calling test goes on.
      ASSERT_EQ(cell.glyph, cp437_utf8(code)) << "cell " << row << "," << col;
      ASSERT_EQ(cell.foreground, foreground_of(attr)) << "cell " << row << "," << col;
      ASSERT_EQ(cell.background, background_of(attr)) << "cell " << row << "," << col;
    }
  }
}

// Each call starts from an empty string, so the result is this one frame. The call also updates
// what the presenter remembers, so a frame whose text is thrown away still counts as shown.
std::string frame_of(Presenter& presenter, ConstPageView page, CursorPlace cursor = kHidden,
                     bool blink_visible = true) {
  std::string out;
  presenter.present(page, cursor, blink_visible, out);
  return out;
}

TEST(TerminalPresenter, FirstFrameDrawsThePageAndASecondSendsNothing) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  test::ScreenModel screen(25, 80);
  TextPage page = blank_page();
  // Two opposite corners, so a slip in the row or column arithmetic shows at either end.
  set_cell(page, 0, 0, 0xC9, 0x1F);
  set_cell(page, 24, 79, 0xBC, 0x4E);
  screen.feed(frame_of(presenter, page));
  expect_shows(screen, page);
  EXPECT_EQ(frame_of(presenter, page), "");
}

TEST(TerminalPresenter, EveryCodeIsAGlyphAndNoControlByteIsSent) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  test::ScreenModel screen(25, 80);
  TextPage page = blank_page();
  // The codes fill rows 0 to 3: code 200 lands on row 2, column 40. The mask keeps bit 7 of the
  // attribute clear, so no cell depends on the blink phase.
  for (int code = 0; code < 256; ++code) {
    set_cell(page, code / 80, code % 80, static_cast<std::uint8_t>(code),
             static_cast<std::uint8_t>(code & 0x7F));
  }
  const std::string frame = frame_of(presenter, page);
  for (const char c : frame) {
    // Plain char may be signed, and the UTF-8 bytes from 0x80 up would then count as below 0x20.
    // Escape is the one control byte let through, since it opens each sequence.
    const auto b = static_cast<std::uint8_t>(c);
    ASSERT_FALSE((b < 0x20 && b != 0x1B) || b == 0x7F) << "control byte " << int{b};
  }
  screen.feed(frame);
  expect_shows(screen, page);
}

TEST(TerminalPresenter, OnlyChangedCellsAreSent) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  TextPage page = blank_page();
  // The text is not needed; the call only brings the presenter's memory level with the page.
  frame_of(presenter, page);
  set_cell(page, 12, 40, 'X', kNormalAttr);
  const std::string frame = frame_of(presenter, page);
  EXPECT_EQ(std::count(frame.begin(), frame.end(), 'X'), 1);
  // Sequences count rows and columns from 1, so cell (12, 40) is addressed as 13;41.
  EXPECT_NE(frame.find("\x1b[13;41H"), std::string::npos) << "moved straight to the cell";
  // Less than one byte for each column of a row: a placing, the colours and one character fit, a
  // redrawn row does not.
  EXPECT_LT(frame.size(), 80u);
}

TEST(TerminalPresenter, ForgottenCellsArePaintedEveryOneWithoutClearing) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  TextPage page = blank_page();
  for (int col = 0; col < kScreenCols; ++col) set_cell(page, 3, col, 0xDB, 0x1E);
  test::ScreenModel screen(25, 80);
  screen.feed(frame_of(presenter, page));
  presenter.forget_cells();
  const std::string frame = frame_of(presenter, page);
  // The model would show the same picture after a clear and a repaint, so the bytes themselves are
  // searched for it.
  EXPECT_EQ(frame.find("\x1b[2J"), std::string::npos);
  std::size_t blocks = 0;
  // Going on from at + 1 cannot count a block twice, because its three UTF-8 bytes match only from
  // the first of them.
  for (std::size_t at = frame.find("█"); at != std::string::npos; at = frame.find("█", at + 1)) {
    ++blocks;
  }
  EXPECT_EQ(blocks, 80u);
  // The other 24 rows hold 24 * 80 = 1920 blanks; fewer spaces would mean that some cells were
  // skipped.
  EXPECT_GE(static_cast<std::size_t>(std::count(frame.begin(), frame.end(), ' ')), 1920u);
  screen.feed(frame);
  expect_shows(screen, page);
  EXPECT_EQ(frame_of(presenter, page), "") << "then only changes again";
}

TEST(TerminalPresenter, RandomChangesFrameAfterFrame) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  test::ScreenModel screen(25, 80);
  TextPage page = blank_page();
  // The fixed seed gives the same sequence of numbers on every run.
  std::mt19937 random(5);
  for (int frame = 0; frame < 40; ++frame) {
    // Every fifth frame, from frame 0 on, takes 2000 writes, as many as the page has cells; the
    // others take 59 at most. Both heavy redraws and sparse updates are met this way.
    const int changes = frame % 5 == 0 ? 2000 : static_cast<int>(random() % 60);
    for (int k = 0; k < changes; ++k) {
      const int cell = static_cast<int>(random() % (kScreenRows * kScreenCols));
      set_cell(page, cell / 80, cell % 80, static_cast<std::uint8_t>(random()),
               static_cast<std::uint8_t>(random() & 0x7F));
    }
    // One presenter and one model serve all 40 frames, so a cell wrongly skipped in one frame
    // stays wrong on the model and is caught.
    screen.feed(frame_of(presenter, page));
    expect_shows(screen, page);
  }
}

TEST(TerminalPresenter, BlinkingCellsComeAndGoWithThePhase) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  test::ScreenModel screen(25, 80);
  TextPage page = blank_page();
  // 0xCE is bit 7, background 4 and foreground 14; 0x4E on the next line is the same pair without
  // bit 7.
  set_cell(page, 3, 3, 'B', 0xCE);  // blinking yellow on red
  set_cell(page, 3, 4, 'S', 0x4E);  // steady
  screen.feed(frame_of(presenter, page, kHidden, true));
  EXPECT_EQ(screen.at(3, 3).glyph, "B");
  EXPECT_EQ(screen.at(3, 3).background, 4) << "bit 7 blinks and never brightens";
  // Only the phase differs from the frame before. The hidden phase puts a space in place of the
  // glyph and keeps the background.
  const std::string hidden = frame_of(presenter, page, kHidden, false);
  screen.feed(hidden);
  EXPECT_EQ(screen.at(3, 3).glyph, " ");
  EXPECT_EQ(screen.at(3, 3).background, 4);
  EXPECT_EQ(screen.at(3, 4).glyph, "S");
  EXPECT_EQ(hidden.find('S'), std::string::npos) << "only the blinking cell is redrawn";
  EXPECT_EQ(hidden.find("\x1b[5m"), std::string::npos) << "never the terminal's own blink";
  screen.feed(frame_of(presenter, page, kHidden, true));
  EXPECT_EQ(screen.at(3, 3).glyph, "B");
  EXPECT_EQ(frame_of(presenter, page, kHidden, true), "");
}

TEST(TerminalPresenter, WithBlinkingOffBitSevenIsABrightBackgroundThatNeverBlinks) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  test::ScreenModel screen(25, 80);
  TextPage page = blank_page();
  set_cell(page, 3, 3, 'B', 0xCE);  // yellow on red with bit 7
  set_cell(page, 3, 4, 'S', 0x4E);  // yellow on red
  screen.feed(frame_of(presenter, page, kHidden, true));
  presenter.set_bit7(Bit7::kBrightBackground);
  // Sent in the hidden phase on purpose: if bit 7 still meant blinking, the cell would be a space
  // here. The background becomes 8 + 4 = 12.
  screen.feed(frame_of(presenter, page, kHidden, false));
  EXPECT_EQ(screen.at(3, 3).glyph, "B") << "shown in either phase";
  EXPECT_EQ(screen.at(3, 3).background, 12) << "bright red";
  EXPECT_EQ(screen.at(3, 4).background, 4);
  EXPECT_EQ(frame_of(presenter, page, kHidden, true), "") << "nothing changes with the phase";
  presenter.set_bit7(Bit7::kBlink);
  // The page is unchanged, so this repaint comes from the new meaning of bit 7 alone.
  screen.feed(frame_of(presenter, page, kHidden, false));
  EXPECT_EQ(screen.at(3, 3).glyph, " ") << "blinking again";
  EXPECT_EQ(screen.at(3, 3).background, 4);
  EXPECT_EQ(screen.faults, 0);
}

TEST(TerminalPresenter, CursorShownWhereTheProgramPutsIt) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  test::ScreenModel screen(25, 80);
  TextPage page = blank_page();
  screen.feed(frame_of(presenter, page, kHidden));
  // The model starts with its cursor visible, so the first frame has to hide it explicitly.
  EXPECT_FALSE(screen.cursor_visible());
  screen.feed(frame_of(presenter, page, {23, 0}));
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.cursor_col(), 0);
  set_cell(page, 5, 5, 'x', kNormalAttr);
  // Writing the x leaves the terminal's cursor beside cell (5, 5), so the frame has to end by
  // placing it at (23, 0) again.
  screen.feed(frame_of(presenter, page, {23, 0}));
  EXPECT_EQ(screen.cursor_row(), 23) << "back at the cursor after drawing";
  EXPECT_EQ(screen.cursor_col(), 0);
  screen.feed(frame_of(presenter, page, {kHiddenCursorRow, 0}));
  EXPECT_FALSE(screen.cursor_visible());
}

TEST(TerminalPresenter, CentredInALargerTerminal) {
  Presenter presenter(ColourDepth::kTrueColour, {30, 100});
  test::ScreenModel screen(30, 100);
  TextPage page = blank_page();
  set_cell(page, 0, 0, 'A', 0x1F);
  set_cell(page, 24, 79, 'Z', 0x2F);
  screen.feed(frame_of(presenter, page));
  // The spare space is halved and rounded down: (30 - 25) / 2 = 2 rows above and (100 - 80) / 2 =
  // 10 columns to the left.
  expect_shows(screen, page, 2, 10);
  EXPECT_EQ(screen.at(0, 0).glyph, " ");
  // A black page cell would have background 0, so -1 tells the border from a blank part of the
  // page.
  EXPECT_EQ(screen.at(0, 0).background, -1) << "outside the page: the terminal's own colours";
}

TEST(TerminalPresenter, ANoticeInASmallerTerminalUntilItGrows) {
  Presenter presenter(ColourDepth::kTrueColour, {20, 60});
  TextPage page = blank_page();
  set_cell(page, 0, 0, 'A', 0x1F);
  const std::string notice = frame_of(presenter, page);
  // The notice gives columns first, while the size passed to the presenter is rows first.
  EXPECT_NE(notice.find("80 x 25"), std::string::npos);
  EXPECT_NE(notice.find("60 x 20"), std::string::npos);
  // This also needs the notice's own words and sequences to hold no capital A; a cursor-up
  // sequence, for one, ends in it.
  EXPECT_EQ(notice.find('A'), std::string::npos) << "no page cell in the notice";
  EXPECT_EQ(frame_of(presenter, page), "") << "the notice is sent once";
  presenter.resize({25, 80});
  // The page is the same and this model has seen no frame, so it matches only if the resize makes
  // the presenter send every cell.
  test::ScreenModel screen(25, 80);
  screen.feed(frame_of(presenter, page));
  expect_shows(screen, page);
}

TEST(TerminalPresenter, TheNoticeFitsATinyTerminal) {
  Presenter presenter(ColourDepth::kTrueColour, {2, 10});
  test::ScreenModel screen(2, 10);
  // The temporary page lives to the end of the statement, so the view of it stays valid while the
  // frame is made.
  screen.feed(frame_of(presenter, blank_page()));
  EXPECT_EQ(screen.faults, 0);
  // Ten columns cut the text after its tenth character. Text running past the second row would
  // have counted as a fault above.
  EXPECT_EQ(screen.row_text(0), "kibview ne");
}

TEST(TerminalPresenter, ForgottenContentsAreDrawnAgain) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  TextPage page = blank_page();
  set_cell(page, 7, 7, 'Q', 0x1E);
  frame_of(presenter, page);
  presenter.forget();
  // Created after forget(), this model never saw the first frame, so only a complete second one
  // can make it match.
  test::ScreenModel screen(25, 80);
  screen.feed(frame_of(presenter, page));
  expect_shows(screen, page);
}

TEST(TerminalPresenter, ExitPictureLeavesTheRowsAboveTheCursor) {
  TextPage page = blank_page();
  for (int col = 0; col < 10; ++col) set_cell(page, 0, col, 0xDB, 0x0C);
  set_cell(page, 1, 0, 'h', 0x0F);
  set_cell(page, 22, 3, 'e', 0x70);
  set_cell(page, 23, 0, 'n', 0x07);  // below the cursor: not left behind
  set_cell(page, 2, 0, 'b', 0x8F);   // blinking: left steady
  const std::string picture =
      exit_picture(page, 23, Bit7::kBlink, ColourDepth::kTrueColour, {25, 80});
  // Rows 0 to 22 end in one line feed each, which brings the cursor down to row 23.
  EXPECT_EQ(std::count(picture.begin(), picture.end(), '\n'), 23);
  EXPECT_EQ(picture.find('n'), std::string::npos);
  test::ScreenModel screen(25, 80);
  screen.feed(picture);
  EXPECT_EQ(screen.faults, 0);
  EXPECT_EQ(screen.at(0, 9).glyph, "█");
  EXPECT_EQ(screen.at(0, 9).foreground, 12);
  EXPECT_EQ(screen.at(22, 3).background, 7);
  EXPECT_EQ(screen.at(2, 0).glyph, "b");
  // With bit 7 read as blinking, 0x8F has background 0; read as brightness it would give 8.
  EXPECT_EQ(screen.at(2, 0).background, 0);
  // A blank that was sent with its colours would show a foreground from 0 to 15; -1 means the cell
  // was left as it started.
  EXPECT_EQ(screen.at(1, 1).foreground, -1) << "black blanks at a row's end are left out";
  EXPECT_EQ(screen.cursor_row(), 23);
  EXPECT_EQ(screen.cursor_col(), 0);
}

TEST(TerminalPresenter, ExitPictureFitsANarrowOrShortTerminal) {
  TextPage page = blank_page();
  close_sc(page);  // the program's own exit picture, on rows 0 to 22
  struct Case {
    TerminalSize terminal;
    int first_row;  // of the page, shown on the terminal's first row
  };
  // The 23 picture rows and the cursor's row need 24 rows. A shorter terminal loses rows at the
  // top: with 12 rows the picture starts at 24 - 12 = 12, with 10 at 14.
  const Case cases[] = {
      {{25, 80}, 0}, {{25, 60}, 0}, {{40, 57}, 0}, {{12, 80}, 12}, {{10, 64}, 14},
  };
  for (const Case& c : cases) {
    const std::string picture =
        exit_picture(page, 23, Bit7::kBlink, ColourDepth::kTrueColour, c.terminal);
    test::ScreenModel screen(c.terminal.rows, c.terminal.cols);
    screen.feed(picture);
    EXPECT_EQ(screen.faults, 0) << c.terminal.cols << " x " << c.terminal.rows;
    // For 12 rows this is 23 - 12 = 11, the bottom row. A page row too long for the terminal would
    // wrap and push the cursor further down.
    EXPECT_EQ(screen.cursor_row(), 23 - c.first_row) << "no row wrapped";
    for (int row = c.first_row; row < 23; ++row) {
      // The model has no cells past the terminal's right edge; at() would read from the next row
      // there.
      for (int col = 0; col < std::min(c.terminal.cols, kScreenCols); ++col) {
        const std::uint8_t code = page[row * kRowBytes + col * 2];
        if (code == ' ') continue;
        ASSERT_EQ(screen.at(row - c.first_row, col).glyph, cp437_utf8(code))
            << c.terminal.cols << " x " << c.terminal.rows << " at " << row << ", " << col;
      }
    }
  }
  // At 57 columns the picture is still drawn, as a case above shows. At 56 it is left out whole
  // and only the colour reset remains.
  for (const TerminalSize narrower : {TerminalSize{25, 56}, TerminalSize{25, 20}}) {
    EXPECT_EQ(exit_picture(page, 23, Bit7::kBlink, ColourDepth::kTrueColour, narrower), "\x1b[0m")
        << "only the prompt follows";
  }
}

// A wide page: its columns from `first` on, `count` of them, as the model shows them from
// pane column `left`.
bool shows_columns(const test::ScreenModel& screen, const TextPage& page, int first, int left,
                   int count) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < count; ++col) {
      // Taken through cell() because a wide page's rows are longer than those the kRowBytes
      // arithmetic above steps over. The columns first to first + count - 1 must exist on the
      // page.
      const std::uint8_t* cell = page.cell(row, first + col);
      const test::ModelCell& shown = screen.at(row, left + col);
      if (shown.glyph != cp437_utf8(cell[0]) || shown.foreground != foreground_of(cell[1]) ||
          shown.background != background_of(cell[1])) {
        return false;
      }
    }
  }
  return true;
}

TEST(TerminalPresenter, AWidePageIsCentredWhereItFitsAndPannedThroughAWindowElsewhere) {
  TextPage page(PageShape{160});
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < 160; ++col) {
      std::uint8_t* cell = page.cell(row, col);
      // Letters repeat every 26 columns and attributes every 15, so two columns of a row look
      // alike only 390 apart. A window over the wrong part of the page therefore cannot pass.
      cell[0] = static_cast<std::uint8_t>('A' + (row + col) % 26);
      cell[1] = static_cast<std::uint8_t>(1 + col % 15);
    }
  }
  {
    Presenter presenter(ColourDepth::kTrueColour, {25, 170});
    test::ScreenModel screen(25, 170);
    EXPECT_TRUE(presenter.shows_whole_page(160));
    screen.feed(frame_of(presenter, page));
    EXPECT_EQ(screen.faults, 0);
    // 170 columns leave 10 to spare, so the page starts at column 5.
    EXPECT_TRUE(shows_columns(screen, page, 0, 5, 160));
  }
  Presenter presenter(ColourDepth::kTrueColour, {25, 100});
  test::ScreenModel screen(25, 100);
  EXPECT_FALSE(presenter.shows_whole_page(160));
  screen.feed(frame_of(presenter, page));
  EXPECT_TRUE(shows_columns(screen, page, 0, 0, 100));
  presenter.pan(8, 160);
  screen.feed(frame_of(presenter, page));
  EXPECT_TRUE(shows_columns(screen, page, 8, 0, 100));
  // The window's first column can be at most 160 - 100 = 60, so even a request this large ends
  // with columns 60 to 159 in view.
  presenter.pan(1000, 160);  // held at the right edge
  screen.feed(frame_of(presenter, page));
  EXPECT_TRUE(shows_columns(screen, page, 60, 0, 100));
  presenter.pan_to_left_edge();
  screen.feed(frame_of(presenter, page));
  EXPECT_TRUE(shows_columns(screen, page, 0, 0, 100));
  EXPECT_EQ(screen.faults, 0);
}

}  // namespace
}  // namespace kib::terminal
