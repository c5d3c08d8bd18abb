// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "picklist/picklist.h"
#include "support/session.h"

namespace kib {
namespace {

using test::Cell;
using test::cell_at;
using test::row_text;

// Runs whole picks, pickstr over strings and pickf over file names, on a scripted machine and
// checks the page, the results and the memory left. Keys are queued as idle callbacks, so they
// arrive while the pick waits, and the callback copies the page before pressing its key. Tests
// usually fill the page with a pattern first, so that a cell not restored shows up. Results are
// preset to odd values to tell a written result from an untouched one. The helper here fills at
// most five slots, and the slots left empty end the list.
std::array<Text, 5> texts(const std::vector<std::string>& strings) {
  std::array<Text, 5> slots{};
  for (std::size_t k = 0; k < strings.size(); ++k) set_text(slots[k], strings[k]);
  return slots;
}

// The longest string has 21 characters, which sets the width of the bar. With a blank on both
// sides and the frame, the box covers 21 + 2 + 2 = 25 columns.
const std::vector<std::string> kMenu{"Look at some Kib! art", "[ ]     Page pause",
                                     "[\x0F]    Display speed"};

// Runs a pick over `strings` at the main menu's place; `during` sees the page while the
// pick waits, then `key` ends it.
struct StringPick {
  bool shown;
  std::int16_t choice;
  // Starts as 0xBEEF, so a 0 found here was written by pickstr.
  KeyWord key;
  // Overwritten by each callback, so it ends up as the page just before the last key, with the
  // effect of the earlier keys on it.
  TextPage during;
};

// The choice goes in as the starting item and comes back as the item under the bar. The default
// places are those of the main menu.
StringPick pick_strings(test::Session& session, const std::vector<std::string>& strings,
                        std::int16_t choice, std::vector<KeyWord> keys, std::int16_t row_place = 0,
                        std::int16_t col_place = 26) {
  const std::array<Text, 5> slots = texts(strings);
  StringPick result{false, choice, 0xBEEF, {}};
  for (const KeyWord key : keys) {
    // The callback holds references to the session and to the local result. That works because the
    // callbacks run inside the pickstr call below, before this function returns.
    session.machine().when_idle([&session, &result, key] {
      result.during = session.page();
      session.machine().press(key);
    });
  }
  PickContext ctx = session.picks();
  result.shown = pickstr(ctx, slots, row_place, col_place, result.choice, result.key);
  return result;
}

// Place 26 puts the frame at columns 25 and 49, blanks at 26 and 48, and the text at 27 to 47.
// Cells just outside the box must keep the pattern during the pick, and afterwards the whole page
// must equal the copy taken before it.
TEST(Pickstr, DrawsTheMainMenuBoxAndPutsTheScreenBack) {
  test::Session session;
  test::fill_page_with_pattern(session.page());
  const TextPage before = session.page();
  const StringPick pick = pick_strings(session, kMenu, 0, {keys::kEscape});
  ASSERT_TRUE(pick.shown);
  ConstPageView p = pick.during;
  EXPECT_EQ(cell_at(p, 0, 25), (Cell{0xC9, 0x0F}));
  EXPECT_EQ(cell_at(p, 0, 37), (Cell{0xCD, 0x0F}));
  EXPECT_EQ(cell_at(p, 0, 49), (Cell{0xBB, 0x0F}));
  EXPECT_EQ(cell_at(p, 2, 25), (Cell{0xBA, 0x0F}));
  EXPECT_EQ(cell_at(p, 2, 49), (Cell{0xBA, 0x0F}));
  EXPECT_EQ(cell_at(p, 4, 25), (Cell{0xC8, 0x0F}));
  EXPECT_EQ(cell_at(p, 4, 30), (Cell{0xCD, 0x0F}));
  EXPECT_EQ(cell_at(p, 4, 49), (Cell{0xBC, 0x0F}));
  EXPECT_EQ(row_text(p, 1, 27, 21), "Look at some Kib! art");
  EXPECT_EQ(row_text(p, 2, 27, 21), "[ ]     Page pause   ");
  EXPECT_EQ(row_text(p, 3, 27, 21), "[\x0F]    Display speed ");
  for (int col = 27; col <= 47; ++col) {
    EXPECT_EQ(cell_at(p, 1, col).attr, 0x70) << "the bar covers the field, col " << col;
    // The hot letters follow from the strings: P is at offset 8, so column 27 + 8 = 35, and D is
    // at offset 7, so column 34. On the row with the bar the hot letter gets no colour of its own.
    EXPECT_EQ(cell_at(p, 2, col).attr, col == 35 ? 0x0F : 0x07) << "hot P, col " << col;
    EXPECT_EQ(cell_at(p, 3, col).attr, col == 34 ? 0x0F : 0x07) << "hot D, col " << col;
  }
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(cell_at(p, row, 26), (Cell{' ', 0x07}));
    EXPECT_EQ(cell_at(p, row, 48), (Cell{' ', 0x07}));
  }
  EXPECT_EQ(cell_at(p, 0, 24), cell_at(before, 0, 24));
  EXPECT_EQ(cell_at(p, 5, 30), cell_at(before, 5, 30));
  EXPECT_EQ(session.page(), before);
  EXPECT_EQ(session.arena().allocated_blocks(), 0u);
}

struct ChoiceCase {
  const char* name;
  std::int16_t choice_in;
  std::vector<KeyWord> keys;
  std::int16_t choice_out;
  KeyWord key;
};

class PickstrChoice : public testing::TestWithParam<ChoiceCase> {};

// The choice is written however the pick ends: Down and then Escape still returns item 1, with key
// 27. A caller has to look at the key to tell choosing from leaving.
TEST_P(PickstrChoice, WritesTheItemUnderTheBarAndTheKey) {
  test::Session session;
  const ChoiceCase& c = GetParam();
  const StringPick pick = pick_strings(session, kMenu, c.choice_in, c.keys);
  EXPECT_EQ(pick.choice, c.choice_out);
  EXPECT_EQ(pick.key, c.key);
}

// Uses scan code 0, as the pick goes by the character when the low byte holds a letter.
constexpr KeyWord letter(char ch) {
  return key_word(0, static_cast<std::uint8_t>(ch));
}

// The three hot letters are L, P and D. From item 2 the letter 'l' wraps round to item 0, and 'x',
// '7' and Left match nothing and leave the bar where it was.
INSTANTIATE_TEST_SUITE_P(
    Keys, PickstrChoice,
    testing::Values(ChoiceCase{"EnterOnTheStartingItem", 2, {keys::kEnter}, 2, 13},
                    ChoiceCase{"StartPastTheEndIsTheLast", 7, {keys::kEnter}, 2, 13},
                    ChoiceCase{"NegativeStartIsTheFirst", -1, {keys::kEnter}, 0, 13},
                    ChoiceCase{"DownThenEscape", 0, {keys::kDown, keys::kEscape}, 1, 27},
                    ChoiceCase{"UpWrapsThenCtrlC", 0, {keys::kUp, keys::kCtrlC}, 2, 3},
                    ChoiceCase{"CtrlBreak", 1, {keys::kCtrlBreak}, 1, 0},
                    ChoiceCase{"SmallLetter", 0, {letter('p'), keys::kEnter}, 1, 13},
                    ChoiceCase{"CapitalLetter", 0, {letter('D'), keys::kEnter}, 2, 13},
                    ChoiceCase{"LetterWrapsAround", 2, {letter('l'), keys::kEnter}, 0, 13},
                    ChoiceCase{"OtherKeysLeaveTheBar",
                               0,
                               {letter('x'), letter('7'), keys::kLeft, keys::kEnter},
                               0,
                               13}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The empty second string hides the third, so the box has one item row and its bottom frame is in
// row 2. The 14 characters fill columns 27 to 40 without losing the last one, and column 41 is the
// blank margin.
TEST(Pickstr, ListEndsAtTheFirstEmptyStringAndShowsALongestStringWhole) {
  test::Session session;
  const StringPick pick =
      pick_strings(session, {"Zebra crossing", "", "Never seen"}, 0, {keys::kDown, keys::kEscape});
  EXPECT_EQ(pick.choice, 0) << "one item: Down wraps to it";
  EXPECT_EQ(row_text(pick.during, 1, 27, 14), "Zebra crossing");
  EXPECT_EQ(cell_at(pick.during, 1, 41), (Cell{' ', 0x07}));
  EXPECT_EQ(cell_at(pick.during, 2, 25), (Cell{0xC8, 0x0F})) << "a box of one item row";
}

// With nothing to show, the choice stays as the caller set it, but the key is still set to 0. The
// key list is empty because the pick never waits.
TEST(Pickstr, EmptyListShowsNothing) {
  test::Session session;
  test::fill_page_with_pattern(session.page());
  const TextPage before = session.page();
  const StringPick pick = pick_strings(session, {}, 1, {});
  EXPECT_FALSE(pick.shown);
  EXPECT_EQ(pick.choice, 1);
  EXPECT_EQ(pick.key, 0);
  EXPECT_EQ(session.page(), before);
}

// The mouse is moved and clicked from idle callbacks, so this happens after the pick has enabled
// it. Moving from 48 to 56 is one row down, and button mask 2 comes back as 2 * 256 = 512.
TEST(Pickstr, MouseClickChoosesTheItemUnderTheBar) {
  test::Session session;
  session.machine().when_idle([&session] { session.machine().move_mouse(48, 56); });
  session.machine().when_idle([&session] { session.machine().hold_buttons(2, 3); });
  const std::array<Text, 5> slots = texts(kMenu);
  std::int16_t choice = 0;
  KeyWord key = 0;
  PickContext ctx = session.picks();
  ASSERT_TRUE(pickstr(ctx, slots, 0, 26, choice, key));
  EXPECT_EQ(choice, 1) << "one row down";
  EXPECT_EQ(key, 512);
  EXPECT_EQ(ctx.picks.MouseButtons, 0) << "each pick finds the mouse anew";
}

// --- Memory failures ---

TEST(PickstrWithoutMemory, NoTableShowsNothing) {
  // Three paragraphs are 48 bytes, too few for three records that must hold 21 characters each, 63
  // in all. The pick gives up before it draws or takes a key.
  test::Session session(test::with_free_paragraphs(3));
  test::fill_page_with_pattern(session.page());
  const TextPage before = session.page();
  const StringPick pick = pick_strings(session, kMenu, 2, {});
  EXPECT_FALSE(pick.shown);
  EXPECT_EQ(pick.choice, 2);
  EXPECT_EQ(pick.key, 0);
  EXPECT_EQ(session.page(), before);
  EXPECT_EQ(session.arena().free_paragraphs(), 3u);
}

// Eight paragraphs are 128 bytes. The item table fits, but a copy of the box needs 5 * 25 cells of
// 2 bytes, 250 in all. Without the copy the pick still works, but it draws no frame or margin, and
// the items stay on the page because there is nothing to put back. The table is freed all the
// same.
TEST(PickstrWithoutMemory, NoScreenSaveDrawsItemsWithoutFrameAndLeavesThem) {
  test::Session session(test::with_free_paragraphs(8));  // the table, not the copy
  test::fill_page_with_pattern(session.page());
  const TextPage before = session.page();
  const StringPick pick = pick_strings(session, kMenu, 0, {keys::kDown, keys::kEnter});
  ASSERT_TRUE(pick.shown);
  EXPECT_EQ(pick.choice, 1);
  EXPECT_EQ(cell_at(pick.during, 0, 25), cell_at(before, 0, 25)) << "no frame";
  EXPECT_EQ(cell_at(pick.during, 1, 26), cell_at(before, 1, 26)) << "no blank margin";
  EXPECT_EQ(row_text(session.page(), 1, 27, 21), "Look at some Kib! art") << "left behind";
  EXPECT_EQ(cell_at(session.page(), 2, 27).attr, 0x70);
  EXPECT_EQ(session.arena().allocated_blocks(), 0u);
  EXPECT_EQ(session.arena().free_paragraphs(), 8u);
}

// --- Boxes that do not fit ---

struct ClipCase {
  const char* name;
  std::int16_t row_place;
  std::int16_t col_place;
  // Length of the first item, which is the longest and so sets the width of the box.
  std::size_t width;
};

class PickBoxClipping : public testing::TestWithParam<ClipCase> {};

// Down and Enter must still choose item 1 when its row or part of its text is off the page.
// Comparing the whole page afterwards catches a cell saved from one place and restored to another.
TEST_P(PickBoxClipping, TouchesOnlyThePageAndPutsItBack) {
  const ClipCase& c = GetParam();
  test::Session session;
  test::fill_page_with_pattern(session.page());
  const TextPage before = session.page();
  std::vector<std::string> items{std::string(c.width, 'w'), "Second", "Third"};
  const StringPick pick =
      pick_strings(session, items, 0, {keys::kDown, keys::kEnter}, c.row_place, c.col_place);
  EXPECT_TRUE(pick.shown);
  EXPECT_EQ(pick.choice, 1);
  EXPECT_EQ(session.page(), before);
  EXPECT_EQ(session.arena().allocated_blocks(), 0u);
}

// Width 80 makes a box of 84 columns, which cannot fit: at place 26 it starts at -4, and centred
// it runs from -2 to 81. Row place 200 puts the whole box below the page. Column place 250 is
// moved left until the box ends in column 79.
INSTANTIATE_TEST_SUITE_P(Places, PickBoxClipping,
                         testing::Values(ClipCase{"WiderThanTheScreen", 0, 26, 80},
                                         ClipCase{"CentredAndWider", 255, 255, 80},
                                         ClipCase{"OnTheLastRow", 25, 1, 10},
                                         ClipCase{"BelowThePage", 200, 1, 10},
                                         ClipCase{"RightEdge", 0, 250, 10}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Clipping must cut cells off and not shift them. The left corner falls at -4, so column 0 of the
// top row shows plain edge, and "Second" starts at -2, so its first two letters are lost.
TEST(PickBoxClipping, AWideBoxShowsItsVisiblePart) {
  test::Session session;
  const StringPick pick =
      pick_strings(session, {std::string(80, 'w'), "Second"}, 0, {keys::kEscape});
  // W = 82: left -4, right 79; the text starts at column -2.
  EXPECT_EQ(cell_at(pick.during, 0, 0), (Cell{0xCD, 0x0F}));
  EXPECT_EQ(cell_at(pick.during, 0, 79), (Cell{0xBB, 0x0F}));
  EXPECT_EQ(cell_at(pick.during, 1, 0), (Cell{'w', 0x70}));
  EXPECT_EQ(cell_at(pick.during, 1, 77), (Cell{'w', 0x70}));
  EXPECT_EQ(cell_at(pick.during, 1, 78), (Cell{' ', 0x07}));
  EXPECT_EQ(row_text(pick.during, 2, 0, 4), "cond");
}

// --- Frame styles and the retrace wait ---

struct FrameCase {
  const char* name;
  std::uint8_t style;
  std::array<std::uint8_t, 4> corners_edge_side;  // top-left, top edge, side, bottom-right
};

class FrameStyles : public testing::TestWithParam<FrameCase> {};

// Calls open_pick_box and close_pick_box directly, without a pick between them. Place 3, 5 with
// inner width 6 and 2 items gives a box from row 2, column 4 to row 5, column 11, and the four
// cells checked lie on that frame.
TEST_P(FrameStyles, DrawTheirCharacters) {
  MemoryConsole machine;
  Console console = machine.console();
  PickSettings settings;
  settings.FrameStyle = GetParam().style;
  PickListState picks(settings);
  MemoryState memory;
  PickContext ctx{console, memory, picks};
  const OpenedPickBox opened = open_pick_box(ctx, 3, 5, 6, 2);
  // Has to be an ASSERT, since close_pick_box below dereferences the saved copy.
  ASSERT_TRUE(opened.ScreenSave.has_value());
  EXPECT_EQ(opened.first_interior.row, 3);
  EXPECT_EQ(opened.first_interior.col, 5);
  const auto& want = GetParam().corners_edge_side;
  EXPECT_EQ(cell_at(machine.page(), 2, 4).ch, want[0]);
  EXPECT_EQ(cell_at(machine.page(), 2, 6).ch, want[1]);
  EXPECT_EQ(cell_at(machine.page(), 3, 11).ch, want[2]);
  EXPECT_EQ(cell_at(machine.page(), 5, 11).ch, want[3]);
  close_pick_box(ctx, opened.box, *opened.ScreenSave);
  EXPECT_TRUE(test::row_blank(machine.page(), 2));
  EXPECT_EQ(machine.arena().allocated_blocks(), 0u);
}

// 0xFF draws double lines and 0x00 single lines. 0xB1 is itself used as the character for the
// edges and corners checked.
INSTANTIATE_TEST_SUITE_P(Styles, FrameStyles,
                         testing::Values(FrameCase{"Double", 0xFF, {0xC9, 0xCD, 0xBA, 0xBC}},
                                         FrameCase{"Single", 0x00, {0xDA, 0xC4, 0xB3, 0xD9}},
                                         FrameCase{"OneCharacter", 0xB1, {0xB1, 0xB1, 0xB1, 0xB1}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The BIOS data of the machine, counting the reads of the colour status port.
class CountingBios final : public BiosData {
 public:
  // Keeps a reference, so the machine must outlive this object.
  explicit CountingBios(MemoryConsole& machine) : machine_(machine) {}
  std::uint8_t data_byte(std::uint16_t offset) override { return machine_.data_byte(offset); }
  std::uint8_t read_port(std::uint16_t port) override {
    // Only the status port is counted. Other reads are passed on uncounted, so they cannot upset
    // the test for zero.
    if (port == kColourStatusPort) ++status_reads;
    return machine_.read_port(port);
  }
  int status_reads = 0;

 private:
  MemoryConsole& machine_;
};

struct RetraceCase {
  const char* name;
  std::uint8_t equipment;
  std::uint8_t adapter;
  bool waits;
};

class RetraceWait : public testing::TestWithParam<RetraceCase> {};

TEST_P(RetraceWait, WaitsBeforeEveryCellOnlyWhereSnowWouldShow) {
  MemoryConsole machine;
  machine.set_data_byte(bios_data::kEquipment, GetParam().equipment);
  machine.set_data_byte(bios_data::kAdapterInfo, GetParam().adapter);
  CountingBios bios(machine);
  // Built by hand so that the last member is the counting BIOS while the machine serves the rest.
  // The data bytes are set before the pick, which reads its geometry from them.
  Console console{machine, machine, machine, machine.files(), machine.arena(), machine, bios};
  MemoryState memory;
  PickListState picks;
  PickContext ctx{console, memory, picks};
  const std::array<Text, 5> slots = texts(kMenu);
  machine.when_idle_press(keys::kEscape);
  std::int16_t choice = 0;
  KeyWord key = 0;
  ASSERT_TRUE(pickstr(ctx, slots, 0, 26, choice, key));
  constexpr int kBoxCells = 5 * 25;  // saved, blanked and restored at least
  if (GetParam().waits) {
    // A wait takes at least two status reads and the box cells are gone over three times, so the
    // lower bound is 2 * 3 * 125 = 750. The items and the bar add more, which is why this is not
    // an exact count.
    EXPECT_GE(bios.status_reads, 2 * 3 * kBoxCells);
  } else {
    EXPECT_EQ(bios.status_reads, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Adapters, RetraceWait,
                         testing::Values(RetraceCase{"Vga", 0x20, 0x60, false},
                                         RetraceCase{"Cga", 0x20, 0x00, true},
                                         RetraceCase{"EgaInactive", 0x20, 0x08, true},
                                         RetraceCase{"Monochrome", 0x30, 0x00, false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// --- pickf ---

void add_files(MemoryDisk& disk, int count, const char* stem = "F") {
  // Numbers are not padded, so the names are F0.ANS, F1.ANS and so on. The tests rely on them
  // being listed in the order they were added.
  for (int i = 0; i < count; ++i) disk.add_file(stem + std::to_string(i) + ".ANS", "x");
}

struct FilePick {
  Text name;
  KeyWord key;
  TextPage during;
};

// Presets the name and key so that a test can see what pickf wrote and what it left. With
// attribute 0 directories and hidden files are not listed.
FilePick pick_file(test::Session& session, std::vector<KeyWord> keys, std::uint16_t attribute = 0) {
  FilePick result{};
  set_text(result.name, "UNCHANGED");
  result.key = 0xBEEF;
  for (const KeyWord key : keys) {
    session.machine().when_idle([&session, &result, key] {
      result.during = session.page();
      session.machine().press(key);
    });
  }
  Text mask{};
  set_text(mask, "*.*");
  PickContext ctx = session.picks();
  pickf(ctx, mask, attribute, 0, 32, result.name, result.key);
  return result;
}

// The names keep the order of the disk and are not sorted, and SUB is left out. A name field is 12
// columns, the longest 8.3 name, between blanks in columns 32 and 45. ABCDEFGH.ANS fills its
// field, so the copy must not depend on padding after the name.
TEST(Pickf, ListsNamesInDirectoryOrderInColumns33To44) {
  test::Session session;
  session.disk().add_file("ZEBRA.ANS", "z");
  session.disk().add({"SUB", dos_attr::kDirectory, "", {}, {}});
  session.disk().add_file("ABCDEFGH.ANS", "a");
  session.disk().add_file("MOON.TXT", "m");
  const FilePick pick = pick_file(session, {keys::kDown, keys::kEnter});
  ConstPageView p = pick.during;
  EXPECT_EQ(cell_at(p, 0, 31), (Cell{0xC9, 0x0F}));
  EXPECT_EQ(cell_at(p, 0, 46), (Cell{0xBB, 0x0F}));
  EXPECT_EQ(cell_at(p, 4, 31), (Cell{0xC8, 0x0F}));
  EXPECT_EQ(cell_at(p, 4, 46), (Cell{0xBC, 0x0F}));
  EXPECT_EQ(row_text(p, 1, 32, 14), " ZEBRA.ANS    ");
  EXPECT_EQ(row_text(p, 2, 32, 14), " ABCDEFGH.ANS ");
  EXPECT_EQ(row_text(p, 3, 32, 14), " MOON.TXT     ");
  EXPECT_EQ(cell_at(p, 2, 33).attr, 0x70);
  EXPECT_EQ(cell_at(p, 1, 33).attr, 0x0F) << "hot Z";
  EXPECT_EQ(text_view(pick.name), "ABCDEFGH.ANS") << "a 12-character name comes back whole";
  EXPECT_EQ(pick.key, 13);
  EXPECT_TRUE(test::row_blank(session.page(), 0));
  EXPECT_EQ(session.arena().allocated_blocks(), 0u);
}

// The box takes the full 25 rows and leaves 23 for names. End puts the bar on item 39 and makes
// item 39 - 22 = 17 the first one shown.
TEST(Pickf, FortyNamesScrollInTwentyThreeRows) {
  test::Session session;
  add_files(session.disk(), 40);
  const FilePick pick = pick_file(session, {keys::kEnd, keys::kEscape});
  EXPECT_EQ(cell_at(pick.during, 24, 31), (Cell{0xC8, 0x0F}));
  EXPECT_EQ(row_text(pick.during, 1, 33, 12), "F17.ANS     ");
  EXPECT_EQ(row_text(pick.during, 23, 33, 12), "F39.ANS     ");
  EXPECT_EQ(text_view(pick.name), "F39.ANS") << "ESC also names the item under the bar";
  EXPECT_EQ(pick.key, 27);
}

// Ctrl-Break gives key 0, the same value as when nothing could be listed. In that case the name is
// left alone, while here it is filled in, so the key alone does not tell the two apart.
TEST(Pickf, EndingKeysAllNameTheItemUnderTheBar) {
  for (const KeyWord key : {keys::kCtrlC, keys::kCtrlBreak}) {
    test::Session session;
    add_files(session.disk(), 3);
    const FilePick pick = pick_file(session, {keys::kDown, key});
    EXPECT_EQ(text_view(pick.name), "F1.ANS");
    EXPECT_EQ(pick.key, ascii_of(key));
  }
}

// The click is queued directly, so pick_file gets no keys and takes no picture of the page. Button
// mask 1 comes back as 256.
TEST(Pickf, ClickReturnsTheButtonsAndTheName) {
  test::Session session;
  add_files(session.disk(), 3);
  session.machine().when_idle([&session] { session.machine().hold_buttons(1, 2); });
  FilePick pick = pick_file(session, {});
  EXPECT_EQ(text_view(pick.name), "F0.ANS");
  EXPECT_EQ(pick.key, 256);
}

// Asking for directories brings in both dot entries, and "." is then dropped. The bottom frame in
// row 3 shows that it leaves no empty row behind.
TEST(Pickf, CurrentDirectoryIsNeverListedButParentIs) {
  test::Session session;
  session.disk().add({".", dos_attr::kDirectory, "", {}, {}});
  session.disk().add({"..", dos_attr::kDirectory, "", {}, {}});
  session.disk().add_file("ONE.ANS", "1");
  const FilePick pick = pick_file(session, {keys::kEscape}, dos_attr::kDirectory);
  EXPECT_EQ(row_text(pick.during, 1, 33, 12), "..          ");
  EXPECT_EQ(row_text(pick.during, 2, 33, 12), "ONE.ANS     ");
  EXPECT_EQ(cell_at(pick.during, 3, 31).ch, 0xC8) << "two names";
}

struct NothingCase {
  const char* name;
  std::uint32_t free_paragraphs;
  std::vector<DescribedEntry> entries;
};

class PickfShowsNothing : public testing::TestWithParam<NothingCase> {};

// Whatever the reason for showing nothing, the caller sees the same result: key 0, an untouched
// name and page, and no memory still held.
TEST_P(PickfShowsNothing, ReturnsKeyZeroAndLeavesTheName) {
  test::Session session(test::with_free_paragraphs(GetParam().free_paragraphs));
  for (const DescribedEntry& entry : GetParam().entries) session.disk().add(entry);
  test::fill_page_with_pattern(session.page());
  const TextPage before = session.page();
  const FilePick pick = pick_file(session, {});
  EXPECT_EQ(text_view(pick.name), "UNCHANGED");
  EXPECT_EQ(pick.key, 0);
  EXPECT_EQ(session.page(), before);
  EXPECT_EQ(session.arena().allocated_blocks(), 0u);
}

// Returns entries instead of adding them to a disk, because the test parameters are made before
// there is a session.
std::vector<DescribedEntry> plain_files(int count) {
  std::vector<DescribedEntry> entries;
  for (int i = 0; i < count; ++i)
    entries.push_back({"F" + std::to_string(i) + ".ANS", 0, "x", {}, {}});
  return entries;
}

// The second case has entries, but attribute 0 lets neither of them through. In the third, 11
// names of 12 bytes need 132 bytes, just over the 128 in eight paragraphs, while ten names would
// take only 120.
INSTANTIATE_TEST_SUITE_P(
    Directories, PickfShowsNothing,
    testing::Values(NothingCase{"EmptyDirectory", 1000, {}},
                    NothingCase{"OnlySubdirectories",
                                1000,
                                {{"SUB", dos_attr::kDirectory, "", {}, {}},
                                 {"HIDDEN.ANS", dos_attr::kHidden, "h", {}, {}}}},
                    NothingCase{"NoMemoryForTheNameTable", 8, plain_files(11)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Three names take 36 bytes and fit in the 128 available, but the copy of the 5 by 16 box needs
// 160. The pick therefore runs without a frame and leaves its names on the page, and the chosen
// name still comes back.
TEST(PickfWithoutMemory, NoScreenSaveLeavesTheNamesBehind) {
  test::Session session(test::with_free_paragraphs(8));
  add_files(session.disk(), 3);
  test::fill_page_with_pattern(session.page());
  const TextPage before = session.page();
  const FilePick pick = pick_file(session, {keys::kDown, keys::kEnter});
  EXPECT_EQ(text_view(pick.name), "F1.ANS");
  EXPECT_EQ(cell_at(session.page(), 0, 31), cell_at(before, 0, 31)) << "no frame";
  EXPECT_EQ(row_text(session.page(), 2, 33, 12), "F1.ANS      ");
  EXPECT_EQ(session.arena().allocated_blocks(), 0u);
}

// The limit agrees with 12-byte records in one 64K block: 5461 * 12 = 65532, and one more would
// pass 65536. The names beyond it are dropped without an error, so End lands on number 5460.
TEST(Pickf, ListsTheFirst5461OfAHugeDirectory) {
  test::Session session;
  add_files(session.disk(), 6000, "N");
  const FilePick pick = pick_file(session, {keys::kEnd, keys::kEnter});
  EXPECT_EQ(text_view(pick.name), "N5460.ANS");
  EXPECT_EQ(session.arena().allocated_blocks(), 0u);
}

}  // namespace
}  // namespace kib
