// SPDX-License-Identifier: MIT
// Whole runs of the program from its entry on the in-memory machine, driven by scripted keys
// and mouse: each step runs while the program waits for the user.
#include "support/session.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/pictures/pictures.h"
#include "support/viewing.h"

namespace kib {
namespace {

using test::Cell;
using test::cell_at;
using test::row_text;

// The cast goes through an unsigned byte because char may be signed: '\xF9' would otherwise widen
// to a negative number and spill into the other half of the word.
constexpr KeyWord letter(char ch) {
  return key_word(0, static_cast<std::uint8_t>(ch));
}

// Only the picture's own cells are compared, starting first_cell elements into the page, so text
// around it is ignored. This form of std::equal does not check the page's end: the picture has to
// fit behind first_cell.
bool shows_picture(ConstPageView page, const FixedPicture& picture) {
  return std::equal(picture.cells.begin(), picture.cells.end(), page.begin() + picture.first_cell);
}

// The main menu's box with the bar on `item`.
void expect_main_menu(ConstPageView p, int item) {
  EXPECT_EQ(cell_at(p, 0, 25), (Cell{0xC9, 0x0F}));
  EXPECT_EQ(cell_at(p, 4, 49), (Cell{0xBC, 0x0F}));
  EXPECT_EQ(row_text(p, 1, 27, 21), "Look at some Kib! art");
  for (int row = 1; row <= 3; ++row) {
    // Items count from 0 and rows from 1 inside the frame, so item 1 has its bar on row 2. One
    // column is sampled for each item, and exactly one of the three may carry the bar's colour.
    EXPECT_EQ(cell_at(p, row, 30).attr, row == item + 1 ? 0x70 : 0x07) << "bar, row " << row;
  }
}

// The left hint fills columns 0 to 9 and the right one 65 to 78. Column 79 belongs to neither and
// keeps whatever the page held.
void expect_key_hints(ConstPageView p) {
  EXPECT_EQ(row_text(p, 0, 0, 10), "ESC = exit");
  EXPECT_EQ(row_text(p, 0, 65, 14), "ENTER = select");
  EXPECT_EQ(cell_at(p, 0, 0).attr, 0x70);
  EXPECT_EQ(cell_at(p, 0, 78).attr, 0x70);
}

// The names stand on rows 1 to `names`, so the bottom edge is one row further: three names put it
// on row 4.
void expect_file_list(ConstPageView p, int names) {
  EXPECT_EQ(cell_at(p, 0, 31), (Cell{0xC9, 0x0F}));
  EXPECT_EQ(cell_at(p, 0, 46), (Cell{0xBB, 0x0F}));
  EXPECT_EQ(cell_at(p, names + 1, 31), (Cell{0xC8, 0x0F}));
  EXPECT_EQ(cell_at(p, names + 1, 46), (Cell{0xBC, 0x0F}));
}

// Callers pass s.run() as rc, so the whole run is over before the first check here reads the page.
// Beyond the picture, it demands that every scripted step was used, every file closed and every
// memory block freed. Without the count of steps left, a run that ended early would skip the
// checks inside its remaining steps and still pass.
void expect_exit_screen(test::Session& session, int rc) {
  EXPECT_EQ(rc, 0);
  EXPECT_TRUE(shows_picture(session.page(), ExitPicture));
  EXPECT_EQ(session.machine().cursor_row(), 23);
  EXPECT_EQ(session.machine().cursor_col(), 0);
  EXPECT_TRUE(test::row_blank(session.page(), 23));
  EXPECT_TRUE(test::row_blank(session.page(), 24));
  EXPECT_EQ(session.machine().idle_steps_left(), 0u);
  EXPECT_EQ(session.disk().open_count(), 0);
  EXPECT_EQ(session.arena().allocated_blocks(), 0u);
}

TEST(Session, FromTheTitleThroughMenuFileListViewingAndReviewToTheExit) {
  test::Session s;
  s.disk().add_file("HELLO.ANS", "\x1b[1;33mHello\r\n");
  s.disk().add_file("LONG.ANS", test::numbered_lines(40));
  s.disk().add_file("NOTES.TXT", "notes");
  const std::uint32_t memory_end = MemoryArena::kConventionalParagraphs;
  MemoryConsole& m = s.machine();

  // These calls only queue steps; nothing runs until s.run() near the end. The order of the calls
  // is therefore the order of play, and each check sees what the key of the step before it brought
  // about.
  s.when_idle_check_then_press(
      [&] {
        ConstPageView p = s.page();
        EXPECT_TRUE(shows_picture(p, TitlePicture));
        EXPECT_EQ(m.cursor_row(), 255) << "the cursor is hidden";
        expect_key_hints(p);
        expect_main_menu(p, 0);
        EXPECT_EQ(row_text(p, 2, 27, 18), "[ ]     Page pause");
        EXPECT_EQ(row_text(p, 3, 27, 20), "[\x0F]    Display speed");
        EXPECT_NE(s.rs().ScrollbackBuffer, 0);
        EXPECT_EQ(s.rs().ScrollbackSize, 65535);
      },
      keys::kDown);
  s.when_idle_check_then_press([&] { expect_main_menu(s.page(), 1); }, keys::kEnter);
  // Enter toggles the setting and leaves the menu up with the bar where it was, so a second Enter
  // clears the mark again.
  s.when_idle_check_then_press(
      [&] {
        expect_main_menu(s.page(), 1);
        EXPECT_EQ(row_text(s.page(), 2, 27, 18), "[\xFB]     Page pause");
        EXPECT_EQ(s.rs().PagePause, 1);
      },
      keys::kEnter);
  s.when_idle_check_then_press(
      [&] { EXPECT_EQ(row_text(s.page(), 2, 27, 18), "[ ]     Page pause"); }, keys::kDown);
  // Each Enter moves the speed on by one and changes its mark. The third Enter wraps it round,
  // which the step after the loop checks.
  for (const char mark : {'\x0F', '*', '\xF9'}) {
    // The mark is captured by copy because the step runs long after this loop variable is gone.
    s.when_idle_check_then_press(
        [&, mark] {
          expect_main_menu(s.page(), 2);
          EXPECT_EQ(cell_at(s.page(), 3, 28).ch, static_cast<std::uint8_t>(mark));
        },
        keys::kEnter);
  }
  s.when_idle_check_then_press(
      [&] {
        EXPECT_EQ(cell_at(s.page(), 3, 28).ch, 0x0F) << "the speed has come round to 0";
        EXPECT_EQ(s.rs().DisplaySpeed, 0);
      },
      keys::kHome);
  // Home has put the bar back on the first item, so this Enter opens the file list.
  s.when_idle_press(keys::kEnter);
  s.when_idle_check_then_press(
      [&] {
        expect_key_hints(s.page());
        expect_file_list(s.page(), 3);
        EXPECT_EQ(row_text(s.page(), 1, 33, 12), "HELLO.ANS   ");
        EXPECT_EQ(row_text(s.page(), 2, 33, 12), "LONG.ANS    ");
        EXPECT_EQ(row_text(s.page(), 3, 33, 12), "NOTES.TXT   ");
        // Pressed inside the check, Down enters the key buffer ahead of the step's own Enter: the
        // bar moves from HELLO.ANS to LONG.ANS before the choice is made.
        m.press(keys::kDown);
      },
      keys::kEnter);
  // LONG.ANS has been drawn to its end: rows L017 to L040 show, 16 rows were stored.
  s.when_idle_check_then_press(
      [&] {
        // Forty lines and the empty row the cursor ends on make 41 rows. On a page of 25 that
        // pushes 16 off the top, so L017 comes first.
        EXPECT_EQ(test::trimmed_row(s.page(), 0), "L017");
        EXPECT_EQ(test::trimmed_row(s.page(), 23), "L040");
        // The file is already closed while the program waits at its end, before any review of
        // older rows.
        EXPECT_EQ(s.disk().open_count(), 0);
      },
      keys::kUp);
  s.when_idle_check_then_press(
      [&] {
        EXPECT_EQ(test::trimmed_row(s.page(), 0), "L016") << "one older row back";
        EXPECT_EQ(test::trimmed_row(s.page(), 1), "L017");
      },
      keys::kEscape);
  // Back in the file list over the picture; view LONG.ANS again, stopped by a key.
  s.when_idle_check_then_press(
      [&] {
        expect_key_hints(s.page());
        expect_file_list(s.page(), 3);
        // Row 5 is the first one below the list's box. It holds L021, not L022, because the page
        // stays scrolled back by the one row that Up brought.
        EXPECT_EQ(test::trimmed_row(s.page(), 5), "L021");
        // The count is absolute, so the reads already served are added: the key arrives 30 reads
        // into the coming drawing. Pressed outright, it would reach the file list instead.
        m.press_after_reads(m.files().reads_served() + 30, letter('q'));
        // The list opens with its bar on the first name again, so Down is needed once more to
        // reach LONG.ANS.
        m.press(keys::kDown);
      },
      keys::kEnter);
  s.when_idle_check_then_press(
      [&] {
        EXPECT_EQ(s.disk().open_count(), 0) << "the stopped file is closed";
        expect_file_list(s.page(), 3);
        EXPECT_EQ(row_text(s.page(), 3, 0, 4), "L004");
        // This row showed L021 before the second viewing, so a blank here also proves that the
        // page was cleared before drawing.
        EXPECT_EQ(test::trimmed_row(s.page(), 5), "") << "drawing stopped after five lines";
        EXPECT_EQ(m.keys_buffered(), 0u) << "the stopping key was consumed";
      },
      keys::kEscape);
  s.when_idle_check_then_press(
      [&] {
        expect_key_hints(s.page());
        expect_main_menu(s.page(), 0);
        EXPECT_EQ(row_text(s.page(), 3, 0, 4), "L004") << "the menu pops up over the picture";
      },
      keys::kEscape);

  expect_exit_screen(s, s.run());
  EXPECT_EQ(s.rs().FileStatus, 0) << "the scroll-back block was released";
  // Counted in paragraphs of 16 bytes, everything above the program is free again.
  EXPECT_EQ(s.arena().free_paragraphs(), memory_end - test::kProgramEnd);
}

TEST(Session, TitlePictureLeavesTheRowsAboveAndBelowIt) {
  test::Session s;
  s.when_idle_check_then_press(
      [&] {
        ConstPageView p = s.page();
        EXPECT_EQ(row_text(p, 5, 0, 23), std::string(23, ' '));
        EXPECT_EQ(cell_at(p, 5, 22), (Cell{' ', 0x07}));
        EXPECT_EQ(cell_at(p, 23, 68), (Cell{' ', 0x07}));
        EXPECT_EQ(cell_at(p, 23, 79), (Cell{' ', 0x07}));
        EXPECT_TRUE(test::row_blank(p, 24));
        // Columns 24 and 50 lie just outside the menu's box, which spans 25 to 49. Row 0 is left
        // out because the key hints are on it.
        for (const int row : {1, 2, 3, 4}) {
          EXPECT_EQ(cell_at(p, row, 0), (Cell{' ', 0x07}));
          EXPECT_EQ(cell_at(p, row, 24), (Cell{' ', 0x07}));
          EXPECT_EQ(cell_at(p, row, 50), (Cell{' ', 0x07}));
        }
      },
      keys::kEscape);
  expect_exit_screen(s, s.run());
}

TEST(Session, EscOnTheMenuEndsAtOnce) {
  test::Session s;
  s.machine().press(keys::kEscape);  // typed ahead, before the menu is up
  expect_exit_screen(s, s.run());
  // Had the key hints stayed on the page, this row would still begin with "ESC = exit".
  EXPECT_EQ(row_text(s.page(), 0, 0, 7), std::string(7, ' '));
  EXPECT_EQ(cell_at(s.page(), 22, 64), (Cell{' ', 0x07}));
}

TEST(Session, AKeyDueAfterReadsThatNeverComeLetsTheScriptGoOn) {
  // Found by the session fuzzer: a key set to arrive during a drawing that never happens.
  test::Session s;
  // No file is opened in this run, so the thousandth read never comes. The pending key must not
  // hold back the Escape queued after it.
  s.machine().press_after_reads(1'000, keys::kEnter);
  s.machine().when_idle_press(keys::kEscape);
  expect_exit_screen(s, s.run());
  EXPECT_EQ(s.machine().idle_steps_left(), 0u);
}

struct MenuKeyCase {
  const char* name;
  KeyWord key;  // 0xFFFF: a left click
};

class MainMenuEndings : public testing::TestWithParam<MenuKeyCase> {};

// Down first puts the bar on Page pause, so a key that acted on the first item, or left the menu,
// would not set the mark.
TEST_P(MainMenuEndings, ActOnTheItemUnderTheBar) {
  test::Session s;
  MemoryConsole& m = s.machine();
  m.when_idle_press(keys::kDown);
  if (GetParam().key == 0xFFFF) {
    m.when_idle([&m] { m.hold_buttons(mouse_button::kLeft, 3); });
  } else {
    m.when_idle_press(GetParam().key);
  }
  s.when_idle_check_then_press([&] { EXPECT_EQ(row_text(s.page(), 2, 27, 3), "[\xFB]"); },
                               keys::kEscape);
  expect_exit_screen(s, s.run());
  EXPECT_EQ(s.rs().PagePause, 1);
  EXPECT_EQ(s.shell().MenuChoice, 1);
}

INSTANTIATE_TEST_SUITE_P(Keys, MainMenuEndings,
                         testing::Values(MenuKeyCase{"Enter", keys::kEnter},
                                         MenuKeyCase{"CtrlC", keys::kCtrlC},
                                         MenuKeyCase{"CtrlBreak", keys::kCtrlBreak},
                                         MenuKeyCase{"Click", 0xFFFF}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

class FileListEndings : public testing::TestWithParam<MenuKeyCase> {};

// Ctrl-C, Ctrl-Break and a click choose an item in the main menu, but here they leave the list
// just as Escape does. The read count of zero shows that ONE.ANS was never drawn.
TEST_P(FileListEndings, OnlyEnterViews) {
  test::Session s;
  s.disk().add_file("ONE.ANS", "one");
  MemoryConsole& m = s.machine();
  m.when_idle_press(keys::kEnter);
  if (GetParam().key == 0xFFFF) {
    // The click case uses the right button here, where the main menu's test uses the left.
    m.when_idle([&m] { m.hold_buttons(mouse_button::kRight, 3); });
  } else {
    m.when_idle_press(GetParam().key);
  }
  s.when_idle_check_then_press([&] { expect_main_menu(s.page(), 0); }, keys::kEscape);
  expect_exit_screen(s, s.run());
  EXPECT_EQ(m.files().reads_served(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Keys, FileListEndings,
                         testing::Values(MenuKeyCase{"Escape", keys::kEscape},
                                         MenuKeyCase{"CtrlC", keys::kCtrlC},
                                         MenuKeyCase{"CtrlBreak", keys::kCtrlBreak},
                                         MenuKeyCase{"Click", 0xFFFF}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Session, EmptyDirectoryGoesStraightBackToTheMenu) {
  test::Session s;
  // A subdirectory is not listed, so the directory counts as empty. The very next wait must
  // already be the main menu's, with no empty box in between.
  s.disk().add({"SUB", dos_attr::kDirectory, "", {}, {}});
  s.machine().when_idle_press(keys::kEnter);
  s.when_idle_check_then_press([&] { expect_main_menu(s.page(), 0); }, keys::kEscape);
  expect_exit_screen(s, s.run());
}

TEST(Session, KeyHintsOverwriteOnlyTheirColumns) {
  test::Session s;
  s.disk().add_file("BARS.ANS", std::string(80, 'X') + "\r\n");
  MemoryConsole& m = s.machine();
  m.when_idle_press(keys::kEnter);
  m.when_idle_press(keys::kEnter);
  m.when_idle_press(letter(' '));  // ends the wait at the end of the file
  s.when_idle_check_then_press(
      [&] {
        expect_key_hints(s.page());
        // The list's box takes columns 31 to 46. Between it and the hints the row of X must
        // survive in columns 10 to 30, 47 to 64, and 79.
        EXPECT_EQ(row_text(s.page(), 0, 10, 21), std::string(21, 'X'));
        EXPECT_EQ(row_text(s.page(), 0, 47, 18), std::string(18, 'X'));
        EXPECT_EQ(cell_at(s.page(), 0, 79), (Cell{'X', 0x07}));
      },
      keys::kEscape);
  s.when_idle_press(keys::kEscape);
  expect_exit_screen(s, s.run());
}

TEST(Session, MouseMovesTheMenuBarAndClicks) {
  test::Session s;
  MemoryConsole& m = s.machine();
  m.when_idle([&m] { m.move_mouse(48, 60); });  // a row down
  m.when_idle([&m] { m.move_mouse(48, 60); });  // and another
  s.machine().when_idle([&] {
    expect_main_menu(s.page(), 2);
    // Both buttons held together count as one choice: the speed ends at 1, not 2.
    m.hold_buttons(mouse_button::kLeft | mouse_button::kRight, 2);
  });
  m.when_idle_press(keys::kEscape);
  expect_exit_screen(s, s.run());
  EXPECT_EQ(s.rs().DisplaySpeed, 1);
}

// --- Starved memory ---

TEST(SessionWithoutMemory, NoScrollbackBlockOnlyReviewHasNothing) {
  test::Session s(test::with_free_paragraphs(100));
  s.disk().add_file("LONG.ANS", test::numbered_lines(40));
  MemoryConsole& m = s.machine();
  m.when_idle_press(keys::kEnter);
  m.when_idle_press(keys::kEnter);
  s.when_idle_check_then_press(
      [&] {
        EXPECT_EQ(s.rs().ScrollbackBuffer, 0);
        // The size is not zero even though no block was obtained, so ScrollbackBuffer is the field
        // that tells whether there is one.
        EXPECT_EQ(s.rs().ScrollbackSize, 1023);
        EXPECT_EQ(test::trimmed_row(s.page(), 0), "L017");
      },
      keys::kUp);
  s.when_idle_check_then_press(
      [&] {
        expect_file_list(s.page(), 1);
        // With L017 on row 0, L019 on row 2 means that Up did not scroll; one row of review would
        // have left L018 here.
        EXPECT_EQ(row_text(s.page(), 2, 0, 4), "L019") << "Up ended the wait";
      },
      keys::kEscape);
  s.when_idle_press(keys::kEscape);
  expect_exit_screen(s, s.run());
  EXPECT_EQ(s.arena().free_paragraphs(), 100u);
}

TEST(SessionWithoutMemory, NoScreenSaveShowsTheMenuWithoutFrame) {
  // Eight paragraphs are 128 bytes, while the box's 25 by 5 cells take 250 at two bytes each. The
  // menu must still work without its frame, so the next step checks that the bar moves.
  test::Session s(test::with_free_paragraphs(8));
  s.when_idle_check_then_press(
      [&] {
        EXPECT_EQ(cell_at(s.page(), 0, 25), (Cell{' ', 0x07})) << "no frame";
        EXPECT_EQ(row_text(s.page(), 1, 27, 21), "Look at some Kib! art");
      },
      keys::kDown);
  s.when_idle_check_then_press([&] { EXPECT_EQ(cell_at(s.page(), 2, 27).attr, 0x70); },
                               keys::kEscape);
  expect_exit_screen(s, s.run());
  EXPECT_EQ(s.arena().free_paragraphs(), 8u);
}

TEST(SessionWithoutMemory, NoNameTableReturnsToTheMenu) {
  test::Session s(test::with_free_paragraphs(8));
  // Eleven names need 132 bytes even at 12 each, more than the 128 available.
  for (int i = 0; i < 11; ++i) s.disk().add_file("F" + std::to_string(i) + ".ANS", "x");
  s.machine().when_idle_press(keys::kEnter);
  s.when_idle_check_then_press([&] { EXPECT_EQ(s.shell().PickKey, 0); }, keys::kEscape);
  expect_exit_screen(s, s.run());
  EXPECT_EQ(s.machine().files().reads_served(), 0u);
}

// No key is scripted, so the run has to reach the exit screen without waiting for one.
TEST(SessionWithoutMemory, NoMemoryForTheMenuEndsTheRun) {
  test::Session s(test::with_free_paragraphs(0));
  expect_exit_screen(s, s.run());
}

}  // namespace
}  // namespace kib
