// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/viewing.h"

namespace kib {
namespace {

using test::cell_at;

// What a stream leaves on row 0 (trailing blanks cut) and where the cursor ends.
struct SequenceCase {
  const char* name;
  std::string bytes;
  std::string row0;
  int row;
  int col;
};

class EscapeSequences : public testing::TestWithParam<SequenceCase> {};

TEST_P(EscapeSequences, ConsumeWhatTheyShouldAndDrawTheRest) {
  const SequenceCase& c = GetParam();
  test::Viewing v;
  v.draw(c.bytes);
  EXPECT_EQ(test::trimmed_row(v.page(), 0), c.row0);
  EXPECT_EQ(v.rs().CursorRow, c.row);
  EXPECT_EQ(v.rs().CursorCol, c.col);
  for (int k = 1; k <= kEscParamSlots; ++k) EXPECT_EQ(v.es().EscParams[k], 0) << "slot " << k;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, EscapeSequences,
    testing::Values(
        // A private sequence runs through 20h-3Fh and ends, consumed, at the first byte
        // outside; a "?" later in an ordinary one still ends it as a command byte would.
        SequenceCase{"PrivateModeSequenceIsConsumedWhole", "\x1b[?33hX", "X", 0, 1},
        SequenceCase{"PrivateSequenceWithParameters", "\x1b[=5;1hX", "X", 0, 1},
        SequenceCase{"PrivateSequenceWithIntermediates", "\x1b[>1 $qX", "X", 0, 1},
        SequenceCase{"PrivateSequenceCutByTheEnd", "AB\x1b[?7", "AB", 0, 2},
        SequenceCase{"CarriageReturnEndsAPrivateSequence", "\x1b[?7\r\nA", "", 1, 1},
        SequenceCase{"EscEndsAPrivateSequence", "\x1b[<\x1b[0m", "[0m", 0, 3},
        SequenceCase{"OrdinarySequenceBesideThem", "\x1b[33hX\x1b[33mY", "XY", 0, 2},
        SequenceCase{"QuestionMarkAfterTheFirstByteEndsTheSequence", "\x1b[1?7hX", "7hX", 0, 3},
        SequenceCase{"SpaceBeforeTheCommandEndsIt", "\x1b[1;31 m", "m", 0, 1},
        SequenceCase{"EscInsideASequenceEndsIt", "\x1b[\x1b[0m", "[0m", 0, 3},
        SequenceCase{"CarriageReturnEndsItAndTheLineFeedEndsTheLine", "\x1b[5\r\nA", "", 1, 1},
        SequenceCase{"LowerCaseHIsNoCommand", "ab\x1b[5hc", "abc", 0, 3},
        SequenceCase{"EscWithoutBracketDrawsBoth", "\x1bX", "\x1bX", 0, 2},
        SequenceCase{"EscEscBracketDrawsTwoEscsAndTheBracket", "\x1b\x1b[", "\x1b\x1b[", 0, 3},
        SequenceCase{"CarriageReturnAfterEscStillEndsTheLine", "\x1b\r\nA", "\x1b", 1, 1},
        SequenceCase{"CtrlZAfterEscEndsTheTextAndTheEscIsDrawn",
                     "\x1b\x1a"
                     "A",
                     "\x1b", 0, 1},
        // ESC "]" opens a string to BEL or ESC "\", drawn not at all; within it an ESC goes
        // with the byte after it.
        SequenceCase{"HyperlinkEndedByEscBackslash", "\x1b]8;;http://x\x1b\\ab", "ab", 0, 2},
        SequenceCase{"StringEndedByBell",
                     "a\x1b]0;title\x07"
                     "b",
                     "ab", 0, 2},
        SequenceCase{"EscPairInsideAStringIsPartOfIt", "\x1b]x\x1b\x07y\x07z", "z", 0, 1},
        SequenceCase{"StringRunsToTheEndOfTheFile", "ab\x1b]8;;http://x", "ab", 0, 2},
        SequenceCase{"StringHasNoLineEnds",
                     "\x1b]\r\n\x07"
                     "A",
                     "A", 0, 1},
        SequenceCase{"EscThenAnotherByteStillDrawsBoth", "\x1b)A", "\x1b)A", 0, 3},
        SequenceCase{"EscAtTheEndIsDrawn", "AB\x1b", "AB\x1b", 0, 3},
        SequenceCase{"SequenceCutByTheEnd", "AB\x1b[3", "AB", 0, 2},
        SequenceCase{"NumbersWrapAt65536", "\x1b[65537C*", " *", 0, 2},
        SequenceCase{"LeadingZerosAndLongNumbers", "\x1b[0000003C*", "   *", 0, 4},
        SequenceCase{"SemicolonNeverEnds", "\x1b[;;;5;C*", " *", 0, 2},
        SequenceCase{"EmptyFirstParameterIsZero", "\x1b[;5H*", "    *", 0, 5}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(EscapeParser, CountsEveryParameter) {
  test::Viewing v;
  v.draw("\x1b[;5H");
  EXPECT_EQ(v.es().EscParamCount, 2);
  v.draw("\x1b[m");
  EXPECT_EQ(v.es().EscParamCount, 1);
  v.draw("\x1b[1;2;3;4;5;6;7;8;9m");
  EXPECT_EQ(v.es().EscParamCount, 9);
}

TEST(EscapeParser, SeventeenthAndLaterValuesHaveNoSlot) {
  test::Viewing v;
  // Sixteen resets, then a red and a blue that would change the colour if they were kept.
  v.draw("\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;31;44mX");
  EXPECT_EQ(cell_at(v.page(), 0, 0).attr, 0x07);
  // The sixteenth value is still applied.
  v.draw("\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;31;44mX");
  EXPECT_EQ(cell_at(v.page(), 0, 0).attr, 0x04);
}

TEST(EscapeParser, ParametersDoNotCarryToTheNextSequence) {
  test::Viewing v;
  v.draw("\x1b[5;10H\x1b[H*");
  EXPECT_EQ(cell_at(v.page(), 0, 0).ch, '*');
}

}  // namespace
}  // namespace kib
