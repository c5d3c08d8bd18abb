// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/viewing.h"

namespace kib {
namespace {

using test::Cell;
using test::cell_at;

// Views a file and, at its end, presses the keys; the viewing ends with the last one.
void view_with_keys(test::Viewing& v, const std::string& content,
                    std::initializer_list<KeyWord> keys) {
  for (KeyWord key : keys) v.machine().when_idle_press(key);
  v.view(content);
}

TEST(Review, EachUpArrowBringsBackTheNextOlderRow) {
  test::Viewing v;
  // 27 lines: L001-L003 scroll off, the page shows L004-L027 and a blank bottom row.
  view_with_keys(v, test::numbered_lines(27), {keys::kUp, keys::kUp, keys::kUp, keys::kDown});
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "L001");
  EXPECT_EQ(test::trimmed_row(v.page(), 1), "L002");
  EXPECT_EQ(test::trimmed_row(v.page(), 2), "L003");
  EXPECT_EQ(test::trimmed_row(v.page(), 3), "L004");
  EXPECT_EQ(test::trimmed_row(v.page(), 24), "L025");  // L026, L027 and the blank are gone
  EXPECT_EQ(v.rs().ScrollbackPos, v.rs().ScrollbackSize);
  EXPECT_EQ(v.machine().idle_steps_left(), 0u);
}

TEST(Review, UpArrowsPastTheOldestRowChangeNothing) {
  test::Viewing v;
  view_with_keys(v, test::numbered_lines(26), {keys::kUp, keys::kUp, keys::kUp, keys::kUp, 'q'});
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "L001");
  EXPECT_EQ(test::trimmed_row(v.page(), 1), "L002");
  EXPECT_EQ(test::trimmed_row(v.page(), 2), "L003");
}

TEST(Review, KeysOtherThanTheUpArrowEndTheWait) {
  const KeyWord enders[] = {keys::kDown,         keys::kPgUp,   keys::kHome, key_word(0x23, 'H'),
                            key_word(0x48, 'h'), keys::kEscape, keys::kEnter};
  for (KeyWord key : enders) {
    test::Viewing v;
    view_with_keys(v, test::numbered_lines(30), {key});
    EXPECT_EQ(test::trimmed_row(v.page(), 0), "L007") << key;  // nothing reviewed
    EXPECT_EQ(v.machine().keys_buffered(), 0u);
  }
}

TEST(Review, UpArrowEndsTheWaitWhenNothingWasStored) {
  test::Viewing v;
  view_with_keys(v, "short picture", {keys::kUp});
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "short picture");
  EXPECT_EQ(v.machine().idle_steps_left(), 0u);
}

TEST(Review, RowsComeBackWithTheirAttributes) {
  test::Viewing v;
  view_with_keys(v, "\x1b[0;1;32;44mgreen\x1b[0m plain\r\n" + test::numbered_lines(24),
                 {keys::kUp, keys::kEscape});
  EXPECT_EQ(cell_at(v.page(), 0, 0), (Cell{'g', 0x1A}));
  EXPECT_EQ(cell_at(v.page(), 0, 5), (Cell{' ', 0x07}));
  EXPECT_EQ(cell_at(v.page(), 0, 79), (Cell{' ', 0x07}));
}

TEST(Review, FirstStepPutsTheNewestRecordsLastByteIntoCell10) {
  test::Viewing v;
  // After the last scroll the file draws "#" at (0, 0); the stored record still has the
  // character that cell (1, 0) held when it scrolled off.
  view_with_keys(v, test::numbered_lines(25) + "\x1b[H#", {keys::kUp, keys::kEscape});
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "L001");
  EXPECT_EQ(cell_at(v.page(), 1, 0).ch, 'L');  // L002 was there when L001 scrolled off
  EXPECT_EQ(test::trimmed_row(v.page(), 1), "L002");
}

TEST(Review, BeyondCapacityTheFirstUpBringsBackThe409thRow) {
  test::Viewing v;
  view_with_keys(v, test::numbered_lines(24 + 450), {keys::kUp, keys::kEscape});
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "L409");
}

TEST(Review, WithoutABlockUpArrowEndsTheWait) {
  const std::uint32_t program_end = MemoryArena::kStackSegment + 767 + 2048;
  test::Viewing v(MemoryConsoleOptions{.memory_end_paragraph = program_end});
  view_with_keys(v, test::numbered_lines(40), {keys::kUp});
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "L017");
}

}  // namespace
}  // namespace kib
