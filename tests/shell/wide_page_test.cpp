// SPDX-License-Identifier: MIT
// Wide pictures: a text file whose SAUCE record gives more than 80 columns is drawn on a page
// that wide, with every rule of the page at that width; the file list finds 80 columns again.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/bios.h"
#include "support/sauce_bytes.h"
#include "support/viewing.h"

namespace kib {
namespace {

using test::cell_at;

// `body` with a SAUCE record of the given data type, file type and TInfo1.
std::string with_sauce(const std::string& body, std::uint8_t data_type, std::uint8_t file_type,
                       std::uint16_t columns) {
  test::SauceFields f;
  f.data_type = data_type;
  f.file_type = file_type;
  f.tinfo = {columns, 25, 0, 0};
  return body + "\x1a" + test::sauce_record(f);
}

std::string wide(const std::string& body, std::uint16_t columns) {
  return with_sauce(body, 1, 1, columns);
}

int bios_columns(MemoryConsole& machine) {
  return machine.data_byte(bios_data::kColumns) | machine.data_byte(bios_data::kColumns + 1) << 8;
}

struct WidthCase {
  const char* name;
  std::optional<std::string> trailer;  // data type, file type, TInfo1; none: no record
  std::uint8_t data_type;
  std::uint8_t file_type;
  std::uint16_t tinfo1;
  int columns;
};

class PageWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(PageWidth, FollowsTheRecordOfATextFile) {
  const WidthCase& c = GetParam();
  test::Viewing v;
  v.draw(c.trailer ? with_sauce("art", c.data_type, c.file_type, c.tinfo1) : std::string("art"));
  EXPECT_EQ(v.page().columns(), c.columns);
  EXPECT_EQ(bios_columns(v.machine()), c.columns);
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "art");
}

INSTANTIATE_TEST_SUITE_P(Records, PageWidth,
                         testing::Values(WidthCase{"NoRecord", std::nullopt, 0, 0, 0, 80},
                                         WidthCase{"Ansi160", "", 1, 1, 160, 160},
                                         WidthCase{"Ascii132", "", 1, 0, 132, 132},
                                         WidthCase{"Ansimation200", "", 1, 2, 200, 200},
                                         WidthCase{"Ansi1000", "", 1, 1, 1000, 1000},
                                         WidthCase{"LargerDrawsAt1000", "", 1, 1, 4000, 1000},
                                         WidthCase{"Exactly80", "", 1, 1, 80, 80},
                                         WidthCase{"Narrower", "", 1, 1, 40, 80},
                                         WidthCase{"RipCountsPixels", "", 1, 3, 640, 80}),
                         [](const testing::TestParamInfo<WidthCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(PageWidth, ColumnsAskedForSetEveryFile) {
  test::Viewing v;
  v.program().shell.Columns = 80;
  v.draw(wide("art", 160));
  EXPECT_EQ(v.page().columns(), 80);
  v.program().shell.Columns = 120;
  v.draw("art");
  EXPECT_EQ(v.page().columns(), 120);
  EXPECT_EQ(bios_columns(v.machine()), 120);
}

TEST(PageWidth, TheFileListFindsEightyColumnsAgain) {
  test::Viewing v;
  int seen = 0;
  v.machine().when_idle([&] {
    seen = v.page().columns();
    v.machine().press('q');
  });
  v.view(wide("art", 160));
  EXPECT_EQ(seen, 160);
  EXPECT_EQ(v.page().columns(), 80);
  EXPECT_EQ(bios_columns(v.machine()), 80);
  EXPECT_TRUE(test::row_blank(v.page(), 0));
}

// A row wraps after column W - 1, on the burst's path and the plain one alike.
TEST(WidePage, ARowWrapsAfterItsLastColumn) {
  for (const int columns : {160, 1000}) {
    for (const bool shortcuts : {true, false}) {
      test::Viewing v;
      v.disk().add_file("ART.ANS", wide(std::string(columns - 1, 'a') + "bc", columns));
      set_text(v.program().shell.FileName, "ART.ANS");
      shortcuts ? draw_file<true>(v.program()) : draw_file<false>(v.program());
      EXPECT_EQ(cell_at(v.page(), 0, columns - 1).ch, 'b') << columns;
      EXPECT_EQ(cell_at(v.page(), 1, 0).ch, 'c') << columns;
      EXPECT_EQ(v.rs().CursorRow, 1);
      EXPECT_EQ(v.rs().CursorCol, 1);
    }
  }
}

// A cell is written only where row * 2W + col * 2 lies in 0 ... 50W - 2; a cursor left off the
// page still advances.
TEST(WidePage, CellsAreWrittenUpToTheLastByteOfThePageOnly) {
  constexpr int kW = 160;
  struct Place {
    std::int16_t row;
    std::int16_t col;
    std::optional<std::pair<int, int>> drawn;  // the cell drawn, if any
  };
  const Place places[] = {{23, kW - 1, std::pair{23, kW - 1}},  // byte 48W - 2
                          {1, -1, std::pair{0, kW - 1}},        // byte 2W - 2
                          {0, -1, std::nullopt},                // byte -2
                          {25, -1, std::pair{24, kW - 1}},      // byte 50W - 2
                          {25, 0, std::nullopt}};               // byte 50W
  for (const Place& p : places) {
    test::Viewing v;
    v.draw(wide("", kW));
    TextPage expected = v.page();
    v.rs().CursorRow = p.row;
    v.rs().CursorCol = p.col;
    v.rs().TextAttr = 0x1E;
    v.rs().CurChar = 'X';
    put_char(v.program());
    if (p.drawn) {
      std::uint8_t* cell = expected.cell(p.drawn->first, p.drawn->second);
      cell[0] = 'X';
      cell[1] = 0x1E;
    }
    EXPECT_TRUE(TextPage(v.page()) == expected) << p.row << "," << p.col;
  }
}

TEST(WidePage, EraseLineWritesToTheRowsEndAndEraseScreenTheWholePage) {
  constexpr int kW = 160;
  test::Viewing v;
  const std::string row_of_x(kW, 'x');
  v.draw(wide(row_of_x + row_of_x + "\x1b[1;151H\x1b[44m\x1b[K", kW));
  for (int col = 0; col < kW; ++col) {
    const test::Cell cell = cell_at(v.page(), 0, col);
    EXPECT_EQ(cell.ch, col < 150 ? 'x' : ' ') << col;
    EXPECT_EQ(cell.attr, col < 150 ? 0x07 : 0x17) << col;
  }
  EXPECT_EQ(cell_at(v.page(), 1, 0).ch, 'x');  // the row after is not touched

  v.draw(wide(row_of_x + "\x1b[1;44m\x1b[2J", kW));
  for (int row = 0; row < kScreenRows; ++row) {
    EXPECT_TRUE(test::row_blank(v.page(), row, 0x1F)) << row;
  }
  EXPECT_EQ(v.rs().CursorRow, 0);
  EXPECT_EQ(v.rs().CursorCol, 0);
}

// `n` rows of a wide page, row k a mark at columns 0 and W - 1.
std::string marked_rows(int n, int columns) {
  std::string body;
  for (int k = 0; k < n; ++k) {
    const char mark = static_cast<char>('A' + k % 26);
    body += mark + std::string(columns - 2, '.') + mark;
  }
  return body;
}

TEST(WidePage, TheStoreKeeps409RowsOfItsWidthOutsideTheDosArena) {
  constexpr int kW = 1000;
  test::Viewing v;
  const std::int32_t dos_size = v.rs().ScrollbackSize;
  v.draw(wide(marked_rows(500, kW), kW));
  const ScrollbackStore store = v.program().scrollback_store();
  EXPECT_EQ(store.size, 409 * 2 * kW + 95);
  EXPECT_EQ(store.block.size(), static_cast<std::size_t>(store.size) + 1);
  EXPECT_EQ(v.rs().ScrollbackPos, 95);  // full: the 410th row and later are not stored
  EXPECT_EQ(v.rs().ScrollbackUsed, 1);
  EXPECT_EQ(v.rs().ScrollbackSize, dos_size);
  // Record 1, reversed below S: the first row's cells, then the character of cell (1, 0).
  EXPECT_EQ(store.block[store.size], 'A');
  EXPECT_EQ(store.block[store.size - 1], 0x07);
  EXPECT_EQ(store.block[store.size - (2 * kW - 2)], 'A');
  EXPECT_EQ(store.block[store.size - 2 * kW], 'B');  // record 2's first byte over record 1's last
}

TEST(WidePage, AnEightyColumnFileAfterAWideOneHasTheDosStoreAgain) {
  test::Viewing v;
  v.draw(wide(marked_rows(40, 160), 160));
  v.draw(test::numbered_lines(30));
  EXPECT_EQ(v.page().columns(), 80);
  EXPECT_TRUE(v.program().wide_store.empty());
  EXPECT_EQ(v.rs().ScrollbackPos, v.rs().ScrollbackSize - 6 * 160);
}

TEST(WidePage, ReviewBringsBackWholeWideRows) {
  constexpr int kW = 200;
  test::Viewing v;
  // 30 rows: A to D scroll off with the last one's line end, the page shows E onwards.
  const std::string file = wide(marked_rows(30, kW), kW);
  std::string top_rows;
  v.machine().when_idle_press(keys::kUp);
  v.machine().when_idle_press(keys::kUp);
  v.machine().when_idle([&] {
    for (int row = 0; row < 3; ++row) {
      top_rows += static_cast<char>(cell_at(v.page(), row, 0).ch);
      top_rows += static_cast<char>(cell_at(v.page(), row, kW - 1).ch);
    }
    v.machine().press(keys::kDown);
  });
  v.view(file);
  EXPECT_EQ(top_rows, "EEFFGG");
  EXPECT_EQ(v.machine().idle_steps_left(), 0u);
}

struct PanCase {
  const char* name;
  int page_columns;
  int shown_columns;
  bool pans;  // the four keys move the window, else the first of them ends the wait
};

class PanKeys : public testing::TestWithParam<PanCase> {};

// In the end-of-file wait Left and Right move the window of a page wider than the display by
// 8 columns, Home and End to the edges, and none ends the wait; on a page shown whole (and on
// every 80-column page) the first of them ends it.
TEST_P(PanKeys, MoveTheWindowOnlyOfAPageWiderThanTheDisplay) {
  const PanCase& c = GetParam();
  MemoryConsoleOptions options;
  options.shown_columns = c.shown_columns;
  test::Viewing v(options);
  std::vector<int> seen;
  const KeyWord keys[] = {keys::kRight, keys::kRight, keys::kEnd, keys::kRight,
                          keys::kLeft,  keys::kHome,  keys::kLeft};
  for (const KeyWord key : keys) {
    v.machine().when_idle([&v, &seen, key] {
      seen.push_back(v.machine().shown_from());
      v.machine().press(key);
    });
  }
  v.machine().when_idle([&v, &seen] {
    seen.push_back(v.machine().shown_from());
    v.machine().press('q');
  });
  v.view(c.page_columns > 80 ? wide("art", static_cast<std::uint16_t>(c.page_columns)) : "art");
  const int end = c.page_columns - c.shown_columns;
  if (c.pans) {
    EXPECT_EQ(seen, (std::vector<int>{0, 8, 16, end, end, end - 8, 0, 0}));
    EXPECT_EQ(v.machine().idle_steps_left(), 0u);
  } else {
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_EQ(v.machine().idle_steps_left(), 7u);
  }
  EXPECT_EQ(v.page().columns(), 80);
  EXPECT_EQ(v.machine().shown_from(), 0);
}

INSTANTIATE_TEST_SUITE_P(Displays, PanKeys,
                         testing::Values(PanCase{"WideInANarrowDisplay", 160, 80, true},
                                         PanCase{"ThousandInAHundred", 1000, 100, true},
                                         PanCase{"WideShownWhole", 160, 170, false},
                                         PanCase{"EightyInANarrowDisplay", 80, 60, false}),
                         [](const testing::TestParamInfo<PanCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(PanKeys, ReviewAndPanningMixInOneWait) {
  MemoryConsoleOptions options;
  options.shown_columns = 80;
  test::Viewing v(options);
  std::string top;
  for (const KeyWord key : {keys::kRight, keys::kUp, keys::kEnd, keys::kUp}) {
    v.machine().when_idle_press(key);
  }
  v.machine().when_idle([&] {
    top = std::string{static_cast<char>(cell_at(v.page(), 0, 0).ch),
                      static_cast<char>(cell_at(v.page(), 1, 0).ch)};
    v.machine().press('q');
  });
  v.view(wide(marked_rows(30, 160), 160));
  EXPECT_EQ(top, "EF");
  EXPECT_EQ(v.machine().idle_steps_left(), 0u);
}

}  // namespace
}  // namespace kib
