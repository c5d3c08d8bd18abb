// SPDX-License-Identifier: MIT
// The control-sequence grammar at its own boundary: bytes after ESC "[" pushed in, parameters
// and the command byte out.
#include "ansi/sequence_grammar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kib {
namespace {

// One table of byte strings drives three ways of reading a sequence: as a span with feed, byte by
// byte with push, and at once with feed_whole. Each test binds a ControlSequence to a fresh
// EscapeState, then finds the slots and the count in that state, and the end and the command byte
// in the sequence object. Grammar runs the whole table, WholeGrammar the part of it that
// feed_whole can take. Two plain tests add a fold that stops early and the bytes that continue a
// parameter list.
struct GrammarCase {
  const char* name;
  std::string bytes;  // after ESC "["
  std::size_t taken;  // bytes the sequence took, its end included
  bool ended;
  // False for a private sequence, which ends without a command, and for one cut short; the row's
  // command is then a 0 that is not compared.
  bool has_command;
  std::int16_t command;
  // For an ordinary sequence the separators plus one, so "m" alone counts 1 and the count runs on
  // past the last slot; a private one leaves it at 1.
  std::int16_t count;
  std::vector<std::int16_t> slots;  // slots 1 to n; the rest stay 0
};

class Grammar : public testing::TestWithParam<GrammarCase> {};
// A suite of its own because rows are instantiated for a whole suite, and these tests take fewer
// of them.
class WholeGrammar : public testing::TestWithParam<GrammarCase> {};

void expect_slots(const EscapeState& es, const std::vector<std::int16_t>& slots) {
  for (int k = 1; k <= kEscParamSlots; ++k) {
    // Slots count from 1, the list from 0: with {0, 5}, slot 2 wants slots[1] = 5 and the later
    // slots want 0, so a stray write to one of them fails too.
    const std::int16_t want = k <= static_cast<int>(slots.size()) ? slots[k - 1] : 0;
    EXPECT_EQ(es.EscParams[k], want) << "slot " << k;
  }
}

TEST_P(Grammar, FedAsASpan) {
  const GrammarCase& c = GetParam();
  EscapeState es;
  ControlSequence sequence(es);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
  // Bytes after the end are left to the caller: of "1?7h" two are taken, and "7h" remains.
  EXPECT_EQ(sequence.feed({bytes, c.bytes.size()}), c.taken);
  EXPECT_EQ(sequence.ended(), c.ended);
  EXPECT_EQ(sequence.has_command(), c.has_command);
  if (c.has_command) {
    EXPECT_EQ(sequence.command(), c.command);
  }
  EXPECT_EQ(es.EscParamCount, c.count);
  expect_slots(es, c.slots);
}

TEST_P(Grammar, PushedByteByByteAsFedInPieces) {
  const GrammarCase& c = GetParam();
  EscapeState es;
  ControlSequence sequence(es);
  std::size_t taken = 0;
  for (const char byte : c.bytes) {
    // Counted before the push, so that the byte that ends the sequence is included; "1;3" never
    // ends, and the loop runs out with 3 taken.
    ++taken;
    if (sequence.push(static_cast<std::uint8_t>(byte))) break;
  }
  EXPECT_EQ(taken, c.taken);
  EXPECT_EQ(sequence.ended(), c.ended);
  EXPECT_EQ(es.EscParamCount, c.count);
  expect_slots(es, c.slots);
}

// A whole ordinary sequence at hand, read without watching for the end of its bytes: the same
// slots, count and command, and each value that has a slot handed to the fold in turn.
TEST_P(WholeGrammar, ReadAtOnceItFoldsItsSlottedValues) {
  const GrammarCase& c = GetParam();
  EscapeState es;
  ControlSequence sequence(es);
  std::vector<std::int16_t> folded;
  auto fold = [&folded](std::int16_t value) {
    folded.push_back(value);
    return true;
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
  // No length goes in, so the bytes must hold their own end; the pointer that comes back is just
  // past it.
  EXPECT_EQ(sequence.feed_whole(bytes, fold) - bytes, static_cast<std::ptrdiff_t>(c.taken));
  EXPECT_TRUE(sequence.ended());
  EXPECT_TRUE(sequence.has_command());
  EXPECT_EQ(sequence.command(), c.command);
  EXPECT_EQ(es.EscParamCount, c.count);
  expect_slots(es, c.slots);
  std::vector<std::int16_t> slotted(c.slots);
  // The fold also gets the values a row leaves out as 0, but none beyond the slots: "m" has count
  // 1 and folds {0}, and eighteen parameters fold sixteen values.
  slotted.resize(static_cast<std::size_t>(std::min<int>(c.count, kEscParamSlots)));
  EXPECT_EQ(folded, slotted);
}

// Values wrap to signed 16 bits: 65537 gives 1 and 40000 gives 40000 - 65536 = -25536. Sixteen
// parameters take 23 digits, 15 separators and the command, 39 bytes.
std::vector<GrammarCase> grammar_cases() {
  return {
      GrammarCase{"NoParameter", "m", 1, true, true, 'm', 1, {}},
      GrammarCase{"EmptyFirstParameter", ";5H", 3, true, true, 'H', 2, {0, 5}},
      GrammarCase{"SixParameters", "0;1;5;7;31;44mX", 14, true, true, 'm', 6, {0, 1, 5, 7, 31, 44}},
      GrammarCase{"SixteenParameters",
                  "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16m",
                  39,
                  true,
                  true,
                  'm',
                  16,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      GrammarCase{"LaterParametersCountButHaveNoSlot",
                  "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18m",
                  45,
                  true,
                  true,
                  'm',
                  18,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      GrammarCase{"EmptyParametersPastTheSlots",
                  "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;;;77777;J",
                  48,
                  true,
                  true,
                  'J',
                  20,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      GrammarCase{"SixteenthSlotEmpty",
                  "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;m",
                  37,
                  true,
                  true,
                  'm',
                  16,
                  {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0}},
      GrammarCase{"NumbersWrapAt65536", "65537C", 6, true, true, 'C', 1, {1}},
      GrammarCase{"LargeNumbersActNegative", "40000m", 6, true, true, 'm', 1, {-25536}},
      GrammarCase{"LeadingZeros", "0000003C", 8, true, true, 'C', 1, {3}},
      GrammarCase{"AnyOtherByteEndsIt", "1;31 m", 5, true, true, ' ', 2, {1, 31}},
      GrammarCase{"EscEndsIt", "\x1b[0m", 1, true, true, 0x1b, 1, {}},
      GrammarCase{"ColonEndsIt", "38:2m", 3, true, true, ':', 1, {38}},
      GrammarCase{"QuestionMarkAfterTheFirstByteEndsIt", "1?7h", 2, true, true, '?', 1, {1}},
      GrammarCase{"PrivateRunsThrough20hTo3Fh", "?33h", 4, true, false, 0, 1, {}},
      GrammarCase{"PrivateWithIntermediates", ">1 $qX", 5, true, false, 0, 1, {}},
      GrammarCase{"PrivateEndedByAControlByte", "?7\rA", 3, true, false, 0, 1, {}},
      GrammarCase{"CutShort", "1;3", 3, false, false, 0, 2, {1, 3}},
      GrammarCase{"CutShortPrivate", "=5;1", 4, false, false, 0, 1, {}}};
}

// The cases that end in a command byte.
std::vector<GrammarCase> whole_sequences() {
  std::vector<GrammarCase> whole;
  for (const GrammarCase& c : grammar_cases()) {
    // A row cut short would send feed_whole past the end of its string, and a private one has no
    // command to check.
    if (c.ended && c.has_command) whole.push_back(c);
  }
  return whole;
}

// Becomes part of the test's name, so a row's name must be unique and hold only letters, digits
// and underscores.
std::string case_name(const testing::TestParamInfo<GrammarCase>& info) {
  return info.param.name;
}

// A fold that has had enough is handed no more values; the slots and the count are as ever.
TEST(Grammar, FoldDoneAfterTheSecondValueTakesNoMore) {
  const std::string bytes = "1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17m";
  EscapeState es;
  ControlSequence sequence(es);
  std::vector<std::int16_t> folded;
  auto fold = [&folded](std::int16_t value) {
    folded.push_back(value);
    // True asks for more: the first value leaves the size at 1, the second makes it 2 and stops
    // the fold.
    return folded.size() < 2;
  };
  const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.data());
  EXPECT_EQ(sequence.feed_whole(first, fold) - first, static_cast<std::ptrdiff_t>(bytes.size()));
  EXPECT_EQ(folded, (std::vector<std::int16_t>{1, 2}));
  EXPECT_EQ(sequence.command(), 'm');
  EXPECT_EQ(es.EscParamCount, 17);
  expect_slots(es, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
}

// The prefix makes this suite "Sequences/Grammar", apart from the plain Grammar tests.
INSTANTIATE_TEST_SUITE_P(Sequences, Grammar, testing::ValuesIn(grammar_cases()), case_name);
INSTANTIATE_TEST_SUITE_P(Sequences, WholeGrammar, testing::ValuesIn(whole_sequences()), case_name);

TEST(Grammar, ContinuesParametersOnlyForDigitsAndSeparator) {
  // All byte values are tried because ":" lies between "9" and ";", where a single range from "0"
  // to ";" would let it in.
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(continues_parameters(static_cast<std::int16_t>(c)),
              (c >= '0' && c <= '9') || c == ';')
        << c;
  }
}

}  // namespace
}  // namespace kib
