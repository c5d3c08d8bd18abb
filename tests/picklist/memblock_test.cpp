// SPDX-License-Identifier: MIT
#include "picklist/memblock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/pc/memory_arena.h"
#include "support/session.h"

namespace kib {
namespace {

// DOS memory that notes each request it is asked, in order.
class RecordingMemory final : public DosMemory {
 public:
  // The default end leaves room for the largest request in the table below, 65535 paragraphs.
  explicit RecordingMemory(std::uint32_t end = 0x20000) : arena_(end) {}

  DosError allocate(std::uint16_t paragraphs, std::uint16_t& segment,
                    std::uint16_t& largest) override {
    // Noted before it is passed on, so a refused request is in the list too. Releases and queries
    // are passed on without a note, and the expected lists leave them out.
    calls.push_back("allocate " + std::to_string(paragraphs));
    return arena_.allocate(paragraphs, segment, largest);
  }
  DosError release(std::uint16_t segment) override { return arena_.release(segment); }
  DosError resize(std::uint16_t segment, std::uint16_t paragraphs,
                  std::uint16_t& largest) override {
    // Noted without its size, which MemorySetup checks on a real arena.
    calls.push_back("resize");
    return arena_.resize(segment, paragraphs, largest);
  }
  std::uint16_t program_prefix() override { return arena_.program_prefix(); }
  ProgramImage program_image() override { return arena_.program_image(); }
  std::span<std::uint8_t> block(std::uint16_t segment) override { return arena_.block(segment); }

  std::vector<std::string> calls;

 private:
  MemoryArena arena_;
};

struct RoundingCase {
  const char* name;
  std::int32_t bytes;
  std::vector<std::string> calls;  // what DOS is asked after the set-up's resize
};

class AllocdosRounding : public testing::TestWithParam<RoundingCase> {};

TEST_P(AllocdosRounding, AsksDosForWholeParagraphsOrNothing) {
  RecordingMemory memory;
  MemoryState state;
  std::int32_t bytes = GetParam().bytes;
  // A value that is not 0, so that a 0 afterwards must have been written by allocdos.
  std::uint16_t segment = 0xBEEF;
  allocdos(memory, state, bytes, segment);
  // The state is new for each case, so the set-up runs every time, even for byte counts that are
  // then turned down without asking DOS.
  std::vector<std::string> expected{"resize"};
  expected.insert(expected.end(), GetParam().calls.begin(), GetParam().calls.end());
  EXPECT_EQ(memory.calls, expected);
  EXPECT_EQ(segment != 0, !GetParam().calls.empty());
  EXPECT_EQ(bytes, GetParam().bytes) << "the byte count is the caller's and stays as it was";
}

// A paragraph has 16 bytes and a started one counts in full, so 17 bytes need 2. The count is
// passed in 16 bits: 1048560 bytes are 65535 paragraphs, and one byte more would need 65536, which
// does not fit.
INSTANTIATE_TEST_SUITE_P(
    ByteCounts, AllocdosRounding,
    testing::Values(RoundingCase{"OneByte", 1, {"allocate 1"}},
                    RoundingCase{"OneParagraph", 16, {"allocate 1"}},
                    RoundingCase{"AByteOverAParagraph", 17, {"allocate 2"}},
                    RoundingCase{"SixtyFourKLessOne", 65535, {"allocate 4096"}},
                    RoundingCase{"LargestBlock", 1048560, {"allocate 65535"}},
                    RoundingCase{"AByteTooMany", 1048561, {}}, RoundingCase{"Negative", -1, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MemorySetup, RunsOnceBeforeTheFirstRequestWhoeverAsks) {
  RecordingMemory memory;
  MemoryState state;
  // A pick list's request first, then the main program's: one set-up in all.
  ASSERT_TRUE(get_block(memory, state, 100).has_value());
  std::int32_t bytes = 2047;
  std::uint16_t segment = 0;
  allocdos(memory, state, bytes, segment);
  EXPECT_NE(segment, 0);
  // 100 bytes round up to 7 paragraphs and 2047 to 128. The single resize at the front shows that
  // both callers share the set-up through the same state.
  EXPECT_EQ(memory.calls, (std::vector<std::string>{"resize", "allocate 7", "allocate 128"}));
  EXPECT_TRUE(state.SetupDone);
}

TEST(MemorySetup, GivesBackAllButTheImageAndA32KReserve) {
  MemoryArena arena;
  // Read before the set-up, which is what frees memory; a program that still holds everything
  // leaves 0 here.
  const std::uint32_t free_at_start = arena.free_paragraphs();
  MemoryState state;
  ASSERT_EQ(free_at_start, 0u) << "DOS gives the program all free memory at start";
  memory_setup(arena, state);
  EXPECT_EQ(arena.program_block_paragraphs(), test::kProgramEnd - MemoryArena::kPrefix);
  EXPECT_EQ(arena.free_paragraphs(), MemoryArena::kConventionalParagraphs - test::kProgramEnd);
  EXPECT_EQ(state.heap.start, 767 * 16);
  EXPECT_EQ(state.heap.size, 32767);
  // Fetched after the set-up, so the span has the size that the resize left.
  const std::span<std::uint8_t> program = arena.block(MemoryArena::kPrefix);
  // Segments count paragraphs, so their distance times 16 is the byte offset of the reserve inside
  // the program's block.
  const std::size_t reserve = (MemoryArena::kSetupSegment - MemoryArena::kPrefix) * 16;
  EXPECT_EQ(program[reserve] | program[reserve + 1] << 8, 32765) << "size less 2 in its first word";
}

TEST(Freedos, WritesZeroOrDosErrorIntoStatus) {
  MemoryArena arena;
  MemoryState state;
  std::int32_t bytes = 4000;
  std::uint16_t segment = 0;
  allocdos(arena, state, bytes, segment);
  ASSERT_NE(segment, 0);
  // 77 stands for a status not yet written, so the 0 below must come from freedos.
  std::int16_t status = 77;
  freedos(arena, segment, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(arena.allocated_blocks(), 0u);
  status = 77;
  freedos(arena, segment, status);
  EXPECT_EQ(status, dos_error::kInvalidBlock) << "already released";
  std::uint16_t never_obtained = 0x1234;
  // Set back to 0 here, or the error left by the call before would pass for this one's.
  status = 0;
  freedos(arena, never_obtained, status);
  EXPECT_EQ(status, dos_error::kInvalidBlock);
}

TEST(Allocdos, RefusedByDosGivesSegmentZero) {
  // The set-up keeps everything up to kProgramEnd for the program, which leaves exactly 10
  // paragraphs.
  MemoryArena arena(test::kProgramEnd + 10);
  MemoryState state;
  std::int32_t bytes = 161;  // 11 paragraphs, one more than is free
  std::uint16_t segment = 0xBEEF;
  allocdos(arena, state, bytes, segment);
  EXPECT_EQ(segment, 0);
  // The refusal must not use anything up: 160 bytes are 10 paragraphs, all that is free, and the
  // same state still gets them.
  bytes = 160;
  allocdos(arena, state, bytes, segment);
  EXPECT_NE(segment, 0);
}

}  // namespace
}  // namespace kib

namespace kib {
namespace {

struct ScrollbackCase {
  std::uint32_t free_paragraphs;
  // The highest offset in the buffer, not its length; the block is one byte longer.
  std::int32_t size;
  bool block;
};

class ScrollbackAcquisition : public testing::TestWithParam<ScrollbackCase> {};

TEST_P(ScrollbackAcquisition, TakesTheLargestSizeThatFits) {
  test::Session session(test::with_free_paragraphs(GetParam().free_paragraphs));
  acquire_scrollback(session.program());
  EXPECT_EQ(session.rs().ScrollbackSize, GetParam().size);
  EXPECT_EQ(session.rs().ScrollbackBuffer != 0, GetParam().block);
  if (GetParam().block) {
    // The block holds offsets 0 to ScrollbackSize exactly.
    EXPECT_EQ(session.arena().block(session.rs().ScrollbackBuffer).size(),
              static_cast<std::size_t>(GetParam().size) + 1);
  }
  // Called whether or not a block was obtained. Without one it must change nothing, and with one
  // it must give back every paragraph.
  release_scrollback(session.program());
  EXPECT_EQ(session.arena().free_paragraphs(), GetParam().free_paragraphs);
}

// 30000 paragraphs are far more than needed, and the size stops at 65535. 2000 paragraphs are
// 32000 bytes, enough for 31744 but not for 32768. 128 paragraphs are exactly the 2048 bytes of
// the smallest block taken; with 127 the size ends at 1023 and no block is taken, although 1024
// bytes would fit.
INSTANTIATE_TEST_SUITE_P(
    FreeMemory, ScrollbackAcquisition,
    testing::Values(ScrollbackCase{30000, 65535, true}, ScrollbackCase{2000, 31743, true},
                    ScrollbackCase{128, 2047, true}, ScrollbackCase{127, 1023, false},
                    ScrollbackCase{0, 1023, false}),
    [](const auto& param_info) {
      // The free count is the only thing that tells the names apart, so each case needs a count of
      // its own.
      return "FreeParagraphs" + std::to_string(param_info.param.free_paragraphs);
    });

}  // namespace
}  // namespace kib
