// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/viewing.h"

namespace kib {
namespace {

std::uint8_t block_at(test::Viewing& v, std::int32_t offset) {
  return v.machine().arena().block(v.rs().ScrollbackBuffer)[static_cast<std::size_t>(offset)];
}

TEST(Scrollback, StartUpGetsTheLargestBlock) {
  test::Viewing v;
  EXPECT_EQ(v.rs().ScrollbackSize, 65535);
  EXPECT_NE(v.rs().ScrollbackBuffer, 0);
  EXPECT_GE(v.machine().arena().block(v.rs().ScrollbackBuffer).size(), 65536u);
}

TEST(Scrollback, NothingStoredWhileThePageNeverScrolls) {
  test::Viewing v;
  v.draw(test::numbered_lines(24));
  EXPECT_EQ(v.rs().ScrollbackUsed, 0);
  EXPECT_EQ(v.rs().ScrollbackPos, 65535);
}

TEST(Scrollback, FirstRecordLiesReversedBelowTheTop) {
  test::Viewing v;
  // Row 0 holds "A" in 1Fh at column 0 and "Z" in 4Eh at column 79; row 1 starts with "n".
  v.draw("\x1b[0;1;37;44mA\x1b[1;80H\x1b[0;1;33;41mZn" + test::numbered_lines(24));
  const std::int32_t s = v.rs().ScrollbackSize;
  EXPECT_EQ(v.rs().ScrollbackUsed, 1);
  EXPECT_EQ(v.rs().ScrollbackPos, s - 160);
  EXPECT_EQ(block_at(v, s), 'A');
  EXPECT_EQ(block_at(v, s - 1), 0x1F);
  EXPECT_EQ(block_at(v, s - 158), 'Z');
  EXPECT_EQ(block_at(v, s - 159), 0x4E);
  EXPECT_EQ(block_at(v, s - 160), 'n');
}

TEST(Scrollback, SecondRecordOverwritesTheFirstRecordsLastByte) {
  test::Viewing v;
  v.draw("first\r\nsecond\r\n" + test::numbered_lines(24));
  const std::int32_t s = v.rs().ScrollbackSize;
  EXPECT_EQ(v.rs().ScrollbackPos, s - 320);
  EXPECT_EQ(block_at(v, s), 'f');
  EXPECT_EQ(block_at(v, s - 160), 's');  // not the 161st byte of "first"'s record
  EXPECT_EQ(block_at(v, s - 320), 'L');  // the newest record keeps its 161st byte
}

TEST(Scrollback, HoldsAtMost409RowsOfAFullBlock) {
  test::Viewing v;
  v.draw(test::numbered_lines(24 + 409));
  EXPECT_EQ(v.rs().ScrollbackPos, 95);
  v.draw(test::numbered_lines(24 + 500));
  EXPECT_EQ(v.rs().ScrollbackPos, 95);
  // The oldest rows stay; the 410th and later were not stored.
  EXPECT_EQ(block_at(v, 65535 - 160 * 408), 'L');
  EXPECT_EQ(block_at(v, 65535 - 160 * 408 - 2), '4');
  EXPECT_EQ(block_at(v, 65535 - 160 * 408 - 4), '0');
  EXPECT_EQ(block_at(v, 65535 - 160 * 408 - 6), '9');
}

TEST(Scrollback, CapacityFollowsTheBlockSize) {
  struct CapacityCase {
    std::uint32_t memory_end;  // arena end in paragraphs
    std::int32_t size;
    std::int32_t records;
  };
  // Memory ends right after the program's reserve plus a block of `size` + 1 bytes.
  const std::uint32_t program_end = MemoryArena::kStackSegment + 767 + 2048;
  for (const CapacityCase c :
       {CapacityCase{program_end + 4032, 64511, 403}, CapacityCase{program_end + 128, 2047, 12}}) {
    test::Viewing v(MemoryConsoleOptions{.memory_end_paragraph = c.memory_end});
    ASSERT_EQ(v.rs().ScrollbackSize, c.size);
    v.draw(test::numbered_lines(24 + 1000));
    EXPECT_EQ(v.rs().ScrollbackPos, c.size - 160 * c.records);
  }
}

TEST(Scrollback, WithoutABlockThePageStillScrolls) {
  const std::uint32_t program_end = MemoryArena::kStackSegment + 767 + 2048;
  test::Viewing v(MemoryConsoleOptions{.memory_end_paragraph = program_end + 100});
  ASSERT_EQ(v.rs().ScrollbackBuffer, 0);
  EXPECT_EQ(v.rs().ScrollbackSize, 1023);
  v.draw(test::numbered_lines(30));
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "L007");
  EXPECT_EQ(v.rs().ScrollbackUsed, 0);
}

TEST(Scrollback, BlanksBroughtInByTheScrollAreStoredAsThePageHoldsThem) {
  test::Viewing v;
  std::string art = "\x1b[0;44m";
  for (int i = 0; i < 25; ++i) art += "x\r\n";  // the 25th line end brings in a 07h row
  for (int i = 0; i < 25; ++i) art += "\r\n";   // which scrolls off as the 26th record
  v.draw(art);
  EXPECT_EQ(block_at(v, 65535 - 1), 0x17);
  EXPECT_EQ(block_at(v, 65535 - 160 * 25), ' ');
  EXPECT_EQ(block_at(v, 65535 - 160 * 25 - 1), 0x07);
}

}  // namespace
}  // namespace kib
