// SPDX-License-Identifier: MIT
#include "sauce/sauce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kib {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The fields lie at fixed offsets and numbers are stored low byte first: 0x34, 0x12, 0, 0 at 90 is
// a file size of 0x1234, and 80, 0 at 96 is a first TInfo of 80. That size is never matched to the
// bytes a test builds around the record.
Bytes record(std::uint8_t comment_lines, std::uint8_t data_type = 1, std::uint8_t flags = 0) {
  Bytes r(kSauceRecordSize, ' ');
  const std::string id = "SAUCE00";
  std::copy(id.begin(), id.end(), r.begin());
  const std::string title = "Title";
  std::copy(title.begin(), title.end(), r.begin() + 7);
  r[90] = 0x34;
  r[91] = 0x12;
  r[92] = r[93] = 0;
  r[94] = data_type;
  r[95] = 1;
  r[96] = 80;
  r[97] = 0;
  r[104] = comment_lines;
  r[105] = flags;
  return r;
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// Five id bytes, then 64 bytes a line with no line ends, so one line makes 69 bytes and two make
// 133. Line i is filled with the letter 'a' + i, which tells the lines apart.
Bytes comments(std::size_t lines) {
  Bytes block = text("COMNT");
  for (std::size_t i = 0; i < lines; ++i) block.insert(block.end(), 64, 'a' + i);
  return block;
}

std::optional<std::uint64_t> start_of(const Bytes& file) {
  const auto trailer = find_sauce_trailer(file, file.size());
  if (!trailer) return std::nullopt;
  return trailer->start;
}

TEST(SauceTrailer, StartsAtTheRecordTheCommentBlockOrTheCtrlZBeforeThem) {
  struct Case {
    const char* what;
    Bytes file;
    std::optional<std::uint64_t> start;
    std::size_t comment_lines;
  };
  // In "block not where the count says" the record counts two lines, 133 bytes, but only 73 bytes
  // stand before it. No block is accepted, and the byte before the record is an 'a', so the Ctrl-Z
  // further up stays in the picture and the start is 3 + 1 + 69 = 73.
  const Case cases[] = {
      {"record only", cat({text("art"), record(0)}), 3, 0},
      {"Ctrl-Z and record", cat({text("art\x1A"), record(0)}), 3, 0},
      {"only one Ctrl-Z belongs", cat({text("art\x1A\x1A"), record(0)}), 4, 0},
      {"comments", cat({text("art\x1A"), comments(2), record(2)}), 3, 2},
      {"block not where the count says", cat({text("art\x1A"), comments(1), record(2)}), 3 + 1 + 69,
       0},
      {"count 0 ignores a block", cat({text("art"), comments(1), record(0)}), 3 + 69, 0},
      {"whole file is a record", record(0), 0, 0},
      {"no record", text("art\x1ASAUCE00"), std::nullopt, 0},
      {"record not last", cat({record(0), text("x")}), std::nullopt, 0},
      {"shorter than a record", text("SAUCE00"), std::nullopt, 0},
      {"wrong version",
       cat({text("art"),
            [] {
              // Byte 6 is the last digit of "SAUCE00"; the id letters still match.
              Bytes r = record(0);
              r[6] = '1';
              return r;
            }()}),
       std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(start_of(c.file), c.start);
    if (auto t = find_sauce_trailer(c.file, c.file.size())) {
      EXPECT_EQ(t->info.comments.size(), c.comment_lines);
    }
  }
}

TEST(SauceTrailer, DecodesTheRecordsFields) {
  const Bytes file = cat({text("x"), comments(1), record(1, 5, 0x01)});
  const auto t = find_sauce_trailer(file, file.size());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->info.record.title[0], 'T');
  EXPECT_EQ(t->info.record.file_size, 0x1234u);
  EXPECT_EQ(t->info.record.data_type, 5);
  EXPECT_EQ(t->info.record.tinfo[0], 80);
  EXPECT_EQ(t->info.comments.at(0)[0], 'a');
  EXPECT_TRUE(sauce_wants_ice(t->info.record));
}

TEST(SauceTrailer, IceNeedsCharacterOrBinaryTextData) {
  for (std::uint8_t type : {1, 5}) {
    Bytes r = record(0, type, 1);
    EXPECT_TRUE(sauce_wants_ice(find_sauce_trailer(r, r.size())->info.record)) << int(type);
  }
  for (std::uint8_t type : {0, 2, 3, 4, 6}) {
    Bytes r = record(0, type, 1);
    EXPECT_FALSE(sauce_wants_ice(find_sauce_trailer(r, r.size())->info.record)) << int(type);
  }
  // The data type qualifies here, but 0x02 leaves bit 0 clear, and that bit is what asks for ice.
  Bytes off = record(0, 1, 0x02);
  EXPECT_FALSE(sauce_wants_ice(find_sauce_trailer(off, off.size())->info.record));
}

TEST(SauceTrailer, TailOfALargeFileGivesOffsetsInTheWholeFile) {
  const Bytes tail = cat({text("\x1A"), record(0)});
  // More than 32 bits can hold, so a start narrowed on the way would come out wrong.
  const std::uint64_t size = 5'000'000'000ULL;
  EXPECT_EQ(find_sauce_trailer(tail, size)->start, size - tail.size());
}

}  // namespace
}  // namespace kib
