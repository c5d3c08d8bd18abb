// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picklist/picklist.h"
#include "support/session.h"

namespace kib {
namespace {

// Tests the parts of a pick list one at a time: placing the box, reading the screen geometry,
// moving the bar, finding an item by its letter, and turning keys and mouse movements into events.
// The placement and navigation tests need no machine. There start_pick builds a PickState, and
// handle_pick_event changes that state in place and returns whether the pick ends, with which key,
// and whether to redraw. The event tests script a machine before they call read_pick_event,
// because that call waits until a key or the mouse gives it something.
constexpr ScreenGeometry kStandardScreen{25, 80, false, false};
// Default settings shared by the tests. It is const, so a test that needs another value makes its
// own PickSettings and must pass that same object to both start_pick and handle_pick_event.
const PickSettings kSettings{};

// --- Placing the box ---

struct PlacementCase {
  // Becomes the tail of the gtest name, so it has to be unique within its suite and made of
  // letters, digits or underscores.
  const char* name;
  ScreenGeometry geometry;
  // Counted from 1, unlike the rows in the expected box. 0 gives the same top row as 1, and 255
  // asks for centring.
  std::uint8_t row_place;
  // Counted from 1 as well, so place 26 puts the left edge in column 25. 255 centres the box
  // across the screen.
  std::uint8_t col_place;
  // Columns between the two sides of the frame. The whole box is two wider, so 23 gives columns 25
  // to 49.
  std::uint16_t inner_width;
  // Number of items, which may be more than the screen has rows for.
  std::uint16_t n;
  // Expected edges, zero-based and inclusive. Left may be negative and right may pass the last
  // column when the box is wider than the screen.
  PickBox box;
};

class BoxPlacement : public testing::TestWithParam<PlacementCase> {};

// The four edges are compared separately, so a failure shows which one moved.
TEST_P(BoxPlacement, PutsTheBoxWhereItsPlacesSay) {
  const PlacementCase& c = GetParam();
  const PickBox box =
      place_pick_box(kSettings, c.geometry, c.row_place, c.col_place, c.inner_width, c.n);
  EXPECT_EQ(box.top, c.box.top);
  EXPECT_EQ(box.left, c.box.left);
  EXPECT_EQ(box.bottom, c.box.bottom);
  EXPECT_EQ(box.right, c.box.right);
}

// An uncentred box ends at top + n + 1, cut at the last row: 3 items from row 0 end at 4, and 40
// items end at 24. A box too far right is moved left until it ends in column 79, so width 14 at
// place 70 starts at 79 - 15 = 64. Centring mirrors the first edge: 4 items need 6 of 25 rows,
// half of the spare 19 is 9, and the bottom is 24 - 9 = 15, which makes the box one row taller
// than it needs. With 3 items the spare 20 divides evenly.
INSTANTIATE_TEST_SUITE_P(
    Places, BoxPlacement,
    testing::Values(
        PlacementCase{"MainMenu", kStandardScreen, 0, 26, 23, 3, {0, 25, 4, 49}},
        PlacementCase{"RowPlaceOneIsRowZero", kStandardScreen, 1, 26, 23, 3, {0, 25, 4, 49}},
        PlacementCase{"FileListOfFive", kStandardScreen, 0, 32, 14, 5, {0, 31, 6, 46}},
        PlacementCase{
            "FileListOfFortyIsShortened", kStandardScreen, 0, 32, 14, 40, {0, 31, 24, 46}},
        PlacementCase{"TooFarRightMovesLeft", kStandardScreen, 1, 70, 14, 3, {0, 64, 4, 79}},
        PlacementCase{"CentredFourRows", kStandardScreen, 255, 1, 14, 4, {9, 0, 15, 15}},
        PlacementCase{"CentredThreeRows", kStandardScreen, 255, 1, 14, 3, {10, 0, 14, 15}},
        PlacementCase{"CentredTooManyRows", kStandardScreen, 255, 1, 14, 40, {0, 0, 24, 15}},
        PlacementCase{"CentredEvenWidth", kStandardScreen, 1, 255, 14, 3, {0, 32, 4, 47}},
        PlacementCase{"CentredOddSpareIsOneWider", kStandardScreen, 1, 255, 15, 3, {0, 31, 4, 48}},
        PlacementCase{"FiftyRowScreen", {50, 80, false, false}, 0, 32, 14, 60, {0, 31, 49, 46}},
        PlacementCase{"WiderThanTheScreen", kStandardScreen, 1, 1, 100, 3, {0, -22, 4, 79}},
        PlacementCase{
            "CentredWiderThanTheScreen", kStandardScreen, 1, 255, 100, 3, {0, -11, 4, 90}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct GeometryCase {
  const char* name;
  // Number of the last row, not a count, so 24 means 25 rows. Values too small to be believed,
  // here 0 and 10, give 25 rows.
  std::uint8_t last_row;
  std::uint8_t columns;
  std::uint8_t equipment;
  std::uint8_t adapter;
  ScreenGeometry expected;
};

class ScreenGeometryFromBios : public testing::TestWithParam<GeometryCase> {};

// The four data bytes must be set before read_geometry runs, as it takes the whole geometry from
// them in one call.
TEST_P(ScreenGeometryFromBios, ReadsTheDataArea) {
  const GeometryCase& c = GetParam();
  MemoryConsole machine;
  machine.set_data_byte(bios_data::kLastRow, c.last_row);
  machine.set_data_byte(bios_data::kColumns, c.columns);
  machine.set_data_byte(bios_data::kEquipment, c.equipment);
  machine.set_data_byte(bios_data::kAdapterInfo, c.adapter);
  const ScreenGeometry g = read_geometry(machine);
  EXPECT_EQ(g.R, c.expected.R);
  EXPECT_EQ(g.C, c.expected.C);
  EXPECT_EQ(g.monochrome, c.expected.monochrome);
  EXPECT_EQ(g.retrace_wait, c.expected.retrace_wait);
}

// The retrace wait depends on two bytes. Adapter values 0x00 and 0x08 call for it while 0x60 does
// not, but equipment 0x30 means monochrome and turns the wait off even with adapter 0x00.
INSTANTIATE_TEST_SUITE_P(
    Adapters, ScreenGeometryFromBios,
    testing::Values(GeometryCase{"Vga", 24, 80, 0x20, 0x60, {25, 80, false, false}},
                    GeometryCase{"VgaFiftyRows", 49, 80, 0x20, 0x60, {50, 80, false, false}},
                    GeometryCase{"CgaNoRowCount", 0, 80, 0x20, 0x00, {25, 80, false, true}},
                    GeometryCase{"TenRowsMeansUnknown", 10, 40, 0x20, 0x60, {25, 40, false, false}},
                    GeometryCase{"EgaInactive", 24, 80, 0x20, 0x08, {25, 80, false, true}},
                    GeometryCase{"Monochrome", 24, 80, 0x30, 0x00, {25, 80, true, false}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// --- Navigation ---

PickEvent extended(std::uint8_t scan_code) {
  // Builds the event of a key known by its scan code, such as an arrow. Code 0 stands for
  // Ctrl-Break in these tests.
  return {PickEventKind::kExtended, scan_code};
}
// Builds the event of a key known by its character. Letters, Enter (13) and Escape (27) come this
// way.
PickEvent ordinary(std::uint8_t ascii) {
  return {PickEventKind::kOrdinary, ascii};
}

// One row of the navigation script: press the key this many times, then compare. The state carries
// over from step to step, so changing or moving a step alters what the later ones should expect.
struct NavStep {
  std::uint8_t scan_code;
  int presses;
  std::uint16_t current;
  std::uint16_t top;
};

TEST(PickNavigation, ThirtyItemsInTwentyThreeRows) {
  // Lower-case filler gives no item a hot letter. Its size must be items times record width, here
  // 30 * 4.
  const std::vector<std::uint8_t> table(30 * 4, 'x');
  PickState s = start_pick(kSettings, kStandardScreen, 30, 4, {1, 2}, 0);
  // The first text row is 1 and the last screen row is kept for the frame, which leaves 25 - 1 - 1
  // = 23 rows.
  ASSERT_EQ(s.V, 23);
  // The window scrolls only as far as it must: item 23 gives top 1, and item 29 gives 29 - 22 = 7.
  // Down and Up wrap at the ends. Page keys move by V - 1 = 22 and stop at the ends, so PgUp goes
  // from 29 to 7 and then to 0. Going up 8 from 29 reaches 21, which is still in the window, so
  // top stays 7.
  const std::vector<NavStep> steps{
      {scan::kDown, 22, 22, 0}, {scan::kDown, 1, 23, 1}, {scan::kEnd, 1, 29, 7},
      {scan::kDown, 1, 0, 0},   {scan::kUp, 1, 29, 7},   {scan::kPgUp, 1, 7, 7},
      {scan::kPgUp, 1, 0, 0},   {scan::kPgDn, 1, 22, 0}, {scan::kPgDn, 1, 29, 7},
      {scan::kHome, 1, 0, 0},   {scan::kUp, 1, 29, 7},   {scan::kUp, 8, 21, 7},
      {scan::kLeft, 1, 21, 7},  {scan::kRight, 1, 21, 7}};
  for (const NavStep& step : steps) {
    for (int i = 0; i < step.presses; ++i) {
      const PickStep result = handle_pick_event(s, kSettings, table, extended(step.scan_code));
      EXPECT_FALSE(result.ends);
      // Left and Right are accepted but change nothing, so they are the two keys here that must
      // not ask for a redraw.
      EXPECT_EQ(result.redraw, step.scan_code != scan::kLeft && step.scan_code != scan::kRight);
    }
    EXPECT_EQ(s.current, step.current) << "after scan code " << int{step.scan_code};
    EXPECT_EQ(s.top, step.top) << "after scan code " << int{step.scan_code};
  }
}

TEST(PickNavigation, PagingWithOneRowDoesNothing) {
  const std::vector<std::uint8_t> table(5, 'x');
  // First text row 23 leaves 25 - 23 - 1 = 1 row. A page step of V - 1 is then 0, so neither page
  // key can move the bar. Item 2 can only be shown with top at 2.
  PickState s = start_pick(kSettings, kStandardScreen, 5, 1, {23, 2}, 2);
  ASSERT_EQ(s.V, 1);
  ASSERT_EQ(s.top, 2);
  handle_pick_event(s, kSettings, table, extended(scan::kPgDn));
  handle_pick_event(s, kSettings, table, extended(scan::kPgUp));
  EXPECT_EQ(s.current, 2);
  EXPECT_EQ(s.top, 2);
}

struct StartCase {
  const char* name;
  // Signed, because callers may pass an index below zero, and it is clamped to the items before
  // use.
  std::int16_t initial;
  std::uint16_t n;
  std::uint16_t current;
  std::uint16_t top;
};

class PickStart : public testing::TestWithParam<StartCase> {};

// Top must be right from the start, before any key is handled. Item 25 in 23 rows needs top 25 -
// 22 = 3, while item 22 still fits with top 0.
TEST_P(PickStart, ClampsTheInitialIndexAndShowsIt) {
  const StartCase& c = GetParam();
  const PickState s = start_pick(kSettings, kStandardScreen, c.n, 4, {1, 2}, c.initial);
  EXPECT_EQ(s.current, c.current);
  EXPECT_EQ(s.top, c.top);
}

// The last case is the smallest 16-bit value, which would turn into a large index if it were
// negated or read as unsigned before the clamp.
INSTANTIATE_TEST_SUITE_P(InitialIndex, PickStart,
                         testing::Values(StartCase{"NegativeIsTheFirst", -5, 30, 0, 0},
                                         StartCase{"PastTheEndIsTheLast", 99, 3, 2, 0},
                                         StartCase{"BelowTheRowsShownScrolls", 25, 30, 25, 3},
                                         StartCase{"OnTheLastRowShown", 22, 30, 22, 0},
                                         StartCase{"LowestIsTheFirst", -32768, 3, 0, 0}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// V is the smaller of the item count and the rows left above the bottom frame: 23 of 40 items, 3
// of 3, and 50 - 1 - 1 = 48 of 60. It never falls below 1 here, so the window always holds the
// current item.
TEST(PickStart, RowsShownDependOnWhereTheFirstTextRowIs) {
  EXPECT_EQ(start_pick(kSettings, kStandardScreen, 40, 4, {1, 2}, 0).V, 23);
  EXPECT_EQ(start_pick(kSettings, kStandardScreen, 3, 4, {1, 2}, 0).V, 3);
  EXPECT_EQ(start_pick(kSettings, {50, 80, false, false}, 60, 4, {1, 2}, 0).V, 48);
  // No room left below the first text row: one row, off the page where need be.
  EXPECT_EQ(start_pick(kSettings, kStandardScreen, 3, 4, {24, 2}, 0).V, 1);
  EXPECT_EQ(start_pick(kSettings, kStandardScreen, 3, 4, {200, 2}, 0).V, 1);
}

// --- Letters ---

std::vector<std::uint8_t> item_table(const std::vector<std::string>& items, std::size_t wd) {
  std::vector<std::uint8_t> table(items.size() * wd, 0);
  for (std::size_t k = 0; k < items.size(); ++k) {
    std::copy(items[k].begin(), items[k].end(), table.begin() + static_cast<long>(k * wd));
  }
  return table;
}

struct HotLetterCase {
  const char* name;
  std::string record;
  // An int rather than a byte, so that -1 cannot be mistaken for a character.
  int letter;  // -1 for none
};

class HotLetter : public testing::TestWithParam<HotLetterCase> {};

TEST_P(HotLetter, IsTheFirstCapitalBeforeTheNul) {
  const std::string& r = GetParam().record;
  const std::vector<std::uint8_t> record(r.begin(), r.end());
  const std::optional<std::uint8_t> hot = hot_letter(record);
  EXPECT_EQ(hot ? int{*hot} : -1, GetParam().letter);
}

// Digits, brackets and spaces are skipped until the first capital. The string holding a NUL is
// given its length of 5, since a plain literal would stop after "ab" and the Z behind the NUL
// would not be tested.
INSTANTIATE_TEST_SUITE_P(Records, HotLetter,
                         testing::Values(HotLetterCase{"CapitalFirst", "Alpha", 'A'},
                                         HotLetterCase{"NoCapital", "beta", -1},
                                         HotLetterCase{"AfterDigits", "42DAYS.ANS", 'D'},
                                         HotLetterCase{"AfterBrackets", "[ ]     Page pause", 'P'},
                                         HotLetterCase{"AllCapitals", "ABCDEFGH.ANS", 'A'},
                                         HotLetterCase{"AfterTheNul", std::string("ab\0Zq", 5), -1},
                                         HotLetterCase{"Empty", "", -1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The search starts after the current item and comes back to it last. From 0, 'a' finds Apple at 2
// and then wraps to Alpha at 0. 'b' passes over beta at 1, which has no capital, and finds Beta at
// 3. A second 'b' finds only the item it is on. The case of the typed letter does not matter, and
// keys without a match leave the bar alone.
TEST(LetterSearch, FindsTheNextItemWithTheLetterAndWrapsAround) {
  const std::vector<std::uint8_t> table = item_table({"Alpha", "beta", "Apple", "Beta"}, 5);
  PickState s = start_pick(kSettings, kStandardScreen, 4, 5, {1, 2}, 0);
  const std::vector<std::pair<char, std::uint16_t>> keys{{'a', 2}, {'a', 0}, {'b', 3}, {'b', 3},
                                                         {'A', 0}, {'1', 0}, {'!', 0}, {'B', 3}};
  for (const auto& [key, current] : keys) {
    const PickStep step =
        handle_pick_event(s, kSettings, table, ordinary(static_cast<std::uint8_t>(key)));
    EXPECT_FALSE(step.ends);
    EXPECT_TRUE(step.redraw) << "every ordinary key redraws";
    EXPECT_EQ(s.current, current) << "after key " << key;
  }
}

// Item 27 needs top 27 - 22 = 5. Going back to item 2 gives top 0 and not 2, because a jump works
// the top out afresh instead of scrolling just far enough from the old one.
TEST(LetterSearch, AJumpRecomputesTheTop) {
  std::vector<std::string> names(30, "x");
  names[2] = "Zed";
  names[27] = "Yak";
  const std::vector<std::uint8_t> table = item_table(names, 3);
  PickState s = start_pick(kSettings, kStandardScreen, 30, 3, {1, 2}, 0);
  handle_pick_event(s, kSettings, table, ordinary('y'));
  EXPECT_EQ(s.current, 27);
  EXPECT_EQ(s.top, 5);
  handle_pick_event(s, kSettings, table, ordinary('z'));
  EXPECT_EQ(s.current, 2);
  EXPECT_EQ(s.top, 0) << "a jump onto the first screenful scrolls back to the start";
}

// A letter without a match must not end the pick. One that moves the bar ends it as if Enter had
// been pressed, with the state already on the new item.
TEST(LetterSearch, WithSelectOnLetterAMoveChooses) {
  PickSettings choosing;
  choosing.SelectOnLetter = 1;
  const std::vector<std::uint8_t> table = item_table({"Alpha", "beta", "Apple", "Beta"}, 5);
  PickState s = start_pick(choosing, kStandardScreen, 4, 5, {1, 2}, 0);
  const PickStep none = handle_pick_event(s, choosing, table, ordinary('q'));
  EXPECT_FALSE(none.ends);
  const PickStep step = handle_pick_event(s, choosing, table, ordinary('b'));
  EXPECT_TRUE(step.ends);
  EXPECT_EQ(step.key, pick_key::kEnter);
  EXPECT_EQ(s.current, 3);
}

struct EndingCase {
  const char* name;
  PickEvent event;
  bool ends;
  // Compared only when the pick ends, so the 0 in the cases that go on has no meaning.
  KeyWord key;
};

class PickEnding : public testing::TestWithParam<EndingCase> {};

// Starts on item 1 so that an ending key which reset the bar to the first item would be noticed.
TEST_P(PickEnding, EndsOnlyOnTheEndingKeys) {
  const std::vector<std::uint8_t> table = item_table({"One", "Two"}, 3);
  PickState s = start_pick(kSettings, kStandardScreen, 2, 3, {1, 2}, 1);
  const PickStep step = handle_pick_event(s, kSettings, table, GetParam().event);
  EXPECT_EQ(step.ends, GetParam().ends);
  if (step.ends) {
    EXPECT_EQ(step.key, GetParam().key);
  }
  EXPECT_EQ(s.current, 1);
}

// Enter and Escape return their character codes. A click arrives as a finished kEnds event whose
// value is passed through unchanged: 768 is button mask 3 times 256.
INSTANTIATE_TEST_SUITE_P(Events, PickEnding,
                         testing::Values(EndingCase{"Enter", ordinary(13), true, 13},
                                         EndingCase{"Escape", ordinary(27), true, 27},
                                         EndingCase{"CtrlBreak", extended(0), true, 0},
                                         EndingCase{
                                             "Click", {PickEventKind::kEnds, 768}, true, 768},
                                         EndingCase{"FunctionKey", extended(59), false, 0},
                                         EndingCase{"Space", ordinary(' '), false, 0}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Setting ExitScanCode replaces the default ending code instead of adding to it: extended code 0
// ends a pick with default settings but not this one. The returned key is the bare scan code, 68.
TEST(PickEnding, ExitScanCodeEndsWithThatCode) {
  PickSettings f10_ends;
  f10_ends.ExitScanCode = 68;
  const std::vector<std::uint8_t> table = item_table({"One"}, 3);
  PickState s = start_pick(f10_ends, kStandardScreen, 1, 3, {1, 2}, 0);
  EXPECT_FALSE(handle_pick_event(s, f10_ends, table, extended(0)).ends);
  const PickStep step = handle_pick_event(s, f10_ends, table, extended(68));
  EXPECT_TRUE(step.ends);
  EXPECT_EQ(step.key, 68);
}

// --- Events from the keyboard and the mouse ---

struct KeyCase {
  const char* name;
  KeyWord key;
  PickEventKind kind;
  std::uint16_t value;
};

// The second parameter chooses whether the machine has an enhanced keyboard. Both kinds must give
// the same event for the same key.
class KeyEvents : public testing::TestWithParam<std::tuple<KeyCase, bool>> {};

// The key arrives while the pick waits, after the keyboard's services have been worked out.
TEST_P(KeyEvents, BecomeOrdinaryOrExtendedKeys) {
  const auto& [c, enhanced] = GetParam();
  MemoryConsoleOptions options;
  options.enhanced_keyboard = enhanced;
  test::Session session(options);
  session.machine().when_idle_press(c.key);
  PickContext ctx = session.picks();
  const PickEvent event = read_pick_event(ctx);
  EXPECT_EQ(ctx.picks.KeyboardKind,
            enhanced ? KeyboardServices::kEnhanced : KeyboardServices::kStandard);
  EXPECT_EQ(event.kind, c.kind);
  EXPECT_EQ(event.value, c.value);
  EXPECT_EQ(session.machine().keys_buffered(), 0u);
}

// A low byte of 0xE0 is ambiguous. With a scan code it marks a grey key and the scan code counts,
// but with scan code 0 it is the character 224. Ctrl-C ends the pick at once, while Ctrl-Break
// comes as extended code 0 and is left to handle_pick_event.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEvents,
    testing::Combine(
        testing::Values(KeyCase{"Enter", keys::kEnter, PickEventKind::kOrdinary, 13},
                        KeyCase{"Letter", key_word(0x1E, 'a'), PickEventKind::kOrdinary, 'a'},
                        KeyCase{"CtrlC", keys::kCtrlC, PickEventKind::kEnds, 3},
                        KeyCase{"CtrlBreak", keys::kCtrlBreak, PickEventKind::kExtended, 0},
                        KeyCase{"KeypadUp", keys::kUp, PickEventKind::kExtended, scan::kUp},
                        KeyCase{"GreyUp", key_word(scan::kUp, 0xE0), PickEventKind::kExtended,
                                scan::kUp},
                        KeyCase{"Character224", 0x00E0, PickEventKind::kOrdinary, 224}),
        testing::Bool()),
    [](const auto& param_info) {
      return std::string(std::get<0>(param_info.param).name) +
             (std::get<1>(param_info.param) ? "Enhanced" : "Standard");
    });

// The 'x' is already in the buffer, so the first read takes it without finding out the keyboard
// kind. Only the second read meets an empty buffer, and only then is the kind settled.
TEST(KeyboardKind, IsWorkedOutOnceWithoutTakingAKeyTypedAhead) {
  test::Session session;
  session.machine().press(key_word(0x2D, 'x'));
  session.machine().when_idle_press(key_word(0x15, 'y'));
  PickContext ctx = session.picks();
  const PickEvent first = read_pick_event(ctx);
  EXPECT_EQ(first.value, 'x');
  EXPECT_EQ(ctx.picks.KeyboardKind, KeyboardServices::kUndetermined);
  const PickEvent second = read_pick_event(ctx);
  EXPECT_EQ(second.value, 'y');
  EXPECT_EQ(ctx.picks.KeyboardKind, KeyboardServices::kEnhanced);
  EXPECT_EQ(session.machine().keys_buffered(), 0u) << "the probe word is read back";
}

struct MouseCase {
  const char* name;
  std::int16_t x;
  std::int16_t y;
  int arrow;  // scan code, or 0 when the movement is too small
};

class MouseMoves : public testing::TestWithParam<MouseCase> {};

// enable_mouse must come before the movement, because the movement is measured from the home
// position of 48, 48.
TEST_P(MouseMoves, BecomeArrowsFromTheHomePosition) {
  const MouseCase& c = GetParam();
  test::Session session;
  PickContext ctx = session.picks();
  enable_mouse(ctx);
  ASSERT_EQ(ctx.picks.MouseButtons, 2);
  EXPECT_EQ(session.machine().pointer_hides(), 1);
  session.machine().move_mouse(c.x, c.y);
  // Without this key a movement too small to count would leave read_pick_event waiting.
  session.machine().when_idle_press(key_word(0x2C, 'z'));  // what comes when nothing moves
  const PickEvent event = read_pick_event(ctx);
  if (c.arrow == 0) {
    EXPECT_EQ(event.kind, PickEventKind::kOrdinary);
    EXPECT_EQ(session.machine().mouse_x(), c.x) << "the pointer stays, so movements add up";
    EXPECT_EQ(session.machine().mouse_y(), c.y);
  } else {
    EXPECT_EQ(event.kind, PickEventKind::kExtended);
    EXPECT_EQ(event.value, c.arrow);
    // After an arrow the pointer goes back home, so the next movement is measured from there
    // again.
    EXPECT_EQ(session.machine().mouse_x(), 48);
    EXPECT_EQ(session.machine().mouse_y(), 48);
  }
}

// A cell is 8 units. Right and down need one cell, 48 to 56, but left and up need two, 48 to 32.
// Sideways movement is looked at first, so 56, 56 is Right. For -32768 the difference from 48 is
// -32816, which wraps to +32720 in 16 bits and so counts as Right.
INSTANTIATE_TEST_SUITE_P(Movements, MouseMoves,
                         testing::Values(MouseCase{"RightOneCell", 56, 48, scan::kRight},
                                         MouseCase{"LeftOneCellIsTooLittle", 40, 48, 0},
                                         MouseCase{"LeftTwoCells", 32, 48, scan::kLeft},
                                         MouseCase{"DownOneRow", 48, 56, scan::kDown},
                                         MouseCase{"UpOneRowIsTooLittle", 48, 40, 0},
                                         MouseCase{"UpTwoRows", 48, 32, scan::kUp},
                                         MouseCase{"LessThanACell", 55, 55, 0},
                                         MouseCase{"SidewaysBeforeDownwards", 56, 56, scan::kRight},
                                         MouseCase{"PositionsWrapIn16Bits", -32768, 48,
                                                   scan::kRight}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The pointer is moved far enough to count as an arrow, yet the click wins. The button mask goes
// into the high byte, so mask 1 gives 256 and mask 4 gives 1024, and no click can look like a
// character code. The pointer is sent home here too.
TEST(MouseClicks, EndWithTheButtonMaskOnceReleased) {
  for (const std::uint16_t buttons : {1, 2, 3, 4}) {
    test::Session session;
    PickContext ctx = session.picks();
    enable_mouse(ctx);
    session.machine().move_mouse(200, 10);
    session.machine().hold_buttons(buttons, 5);
    const PickEvent event = read_pick_event(ctx);
    EXPECT_EQ(event.kind, PickEventKind::kEnds);
    EXPECT_EQ(event.value, buttons * 256);
    EXPECT_EQ(session.machine().mouse_x(), 48);
  }
}

// Covers a machine without a driver and a driver reporting no buttons. Both leave MouseButtons at
// 0, which keeps the held button from being read, so the Escape gets through.
TEST(MouseEnabling, NoDriverOrNoButtonsLeavesTheKeyboardAlone) {
  for (const bool installed : {false, true}) {
    MemoryConsoleOptions options;
    options.mouse_installed = installed;
    options.mouse_buttons = 0;
    test::Session session(options);
    PickContext ctx = session.picks();
    enable_mouse(ctx);
    EXPECT_EQ(ctx.picks.MouseButtons, 0);
    EXPECT_EQ(session.machine().pointer_hides(), 0);
    session.machine().hold_buttons(1, 100);
    session.machine().when_idle_press(keys::kEscape);
    EXPECT_EQ(read_pick_event(ctx).value, 27) << "the mouse is not read";
  }
}

}  // namespace
}  // namespace kib
