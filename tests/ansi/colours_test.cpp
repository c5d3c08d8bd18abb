// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "ansi/colour_table.h"
#include "support/viewing.h"

namespace kib {
namespace {

struct ColourCase {
  const char* sequences;
  int attr;
};

// Each case starts a file: the colour components match the attribute 07h.
TEST(Colours, TextAttrAfterTheSequences) {
  const ColourCase cases[] = {
      {"\x1b[m", 0x07},
      {"\x1b[0;1;33;44m", 0x1E},
      {"\x1b[0;5;31m", 0x84},
      {"\x1b[0;7m", 0x70},
      {"\x1b[0;7;7m", 0x07},
      {"\x1b[0;1;7m", 0x78},
      {"\x1b[0m\x1b[7;31m", 0x74},
      {"\x1b[0m\x1b[31;7m", 0x40},
      {"\x1b[0m\x1b[31;32m", 0x02},
      {"\x1b[1m", 0x0F},
      {"\x1b[44m", 0x17},
      {"\x1b[2m", 0x07},
      {"\x1b[0;37;40m", 0x07},
      {"\x1b[0;30;47m", 0x70},
      {"\x1b[0;36;45m", 0x53},
      {"\x1b[0;1;5m\x1b[22;25;39;49;90;107m", 0x08},  // 107 sets only the pair
      {"\x1b[0;1m\x1b[65535m", 0x0F},                 // wrapped to -1: no effect
  };
  for (const ColourCase& c : cases) {
    test::Viewing v;
    v.draw(c.sequences);
    EXPECT_EQ(v.rs().TextAttr, c.attr) << testing::PrintToString(std::string(c.sequences));
  }
}

TEST(Colours, AttributeIsUsedForTheCellsDrawnAfterIt) {
  test::Viewing v;
  v.draw("a\x1b[0;1;31mb\x1b[0mc");
  EXPECT_EQ(test::cell_at(v.page(), 0, 0).attr, 0x07);
  EXPECT_EQ(test::cell_at(v.page(), 0, 1).attr, 0x0C);
  EXPECT_EQ(test::cell_at(v.page(), 0, 2).attr, 0x07);
}

// Every file starts in 07h with components that match it, whatever the file before it left;
// the saved cursor position still carries over.
TEST(Colours, EachFileStartsInTheNormalColours) {
  test::Viewing v;
  v.draw("\x1b[0;1;31;44mred on blue\x1b[2;3H\x1b[s");
  EXPECT_EQ(v.rs().TextAttr, 0x1C);
  v.draw("x", "NEXT.ANS");
  EXPECT_EQ(test::cell_at(v.page(), 0, 0).attr, 0x07);
  v.draw("\x1b[5mx", "NEXT.ANS");
  EXPECT_EQ(v.rs().TextAttr, 0x87);
  v.draw("\x1b[1mx\x1b[u*", "NEXT.ANS");
  EXPECT_EQ(test::cell_at(v.page(), 0, 0).attr, 0x0F);
  EXPECT_EQ(test::cell_at(v.page(), 1, 2).ch, '*');
}

}  // namespace
}  // namespace kib

namespace kib {
namespace {

// The colour rules as a chain of tests on the four components, each in its own field.
struct Components {
  int fore, back, bright, blink;
};

Components by_rules(Components c, std::int16_t value) {
  constexpr int pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (value == 0) return {7, 0, 0, 0};
  if (value == 1) c.bright = 8;
  if (value == 5) c.blink = 128;
  if (value == 7) c = {c.back / 16, c.fore * 16, c.bright, c.blink};
  if (value == 22) c.bright = 0;
  if (value == 25) c.blink = 0;
  if (value == 39) c.fore = 7;
  if (value == 49) c.back = 0;
  if (value >= 30 && value <= 37) c.fore = pc[value - 30];
  if (value >= 40 && value <= 47) c.back = pc[value - 40] * 16;
  if (value >= 90 && value <= 97) c = {pc[value - 90], c.back, 8, c.blink};
  return c;
}

// Every 16-bit parameter value from every state the components can be in.
TEST(Colours, TableAgreesWithTheRulesForEveryValueAndState) {
  for (int start = 0; start < 256; ++start) {
    const Components from{start & 7, start & 0x70, start & 8, start & 0x80};
    for (int v = -32768; v <= 32767; ++v) {
      const auto value = static_cast<std::int16_t>(v);
      const Components want = by_rules(from, value);
      ColourState colours{static_cast<std::uint8_t>(start), {}};
      EscParamSlots params{};
      params[1] = value;
      apply_colour_parameters(colours, params, 1);
      const int got = colours.packed;
      if (got != want.fore + want.back + want.bright + want.blink) {
        FAIL() << "value " << v << " from " << start << " gives " << got;
      }
    }
  }
}

// The fold that takes classic values as a sequence is read: whenever it says it has done all
// the command does, its colours are the command's own, and the pair is left as it was.
TEST(Colours, FoldedClassicValuesAgreeWithTheCommandForEveryPair) {
  const ColourPair pairs[] = {{},
                              {own_colour(1, 2, 3), kNoOwnColour},
                              {kNoOwnColour, own_colour(4, 5, 6)},
                              {own_colour(7, 8, 9), own_colour(10, 11, 12)}};
  for (const ColourPair pair : pairs) {
    for (int start = 0; start < 256; ++start) {
      for (int v = -32768; v <= 32767; v = v < -300 || v > 300 ? v + 997 : v + 1) {
        const auto value = static_cast<std::int16_t>(v);
        ClassicColourFold fold(static_cast<std::uint8_t>(start), second_path_bytes(!pair.empty()));
        fold(value);
        if (!fold.complete()) continue;
        ColourState colours{static_cast<std::uint8_t>(start), pair};
        EscParamSlots params{};
        params[1] = value;
        apply_colour_parameters(colours, params, 1);
        if (fold.packed() != colours.packed || !(colours.pair == pair)) {
          FAIL() << "value " << v << " from " << start << " with pair " << pair.fg << "/"
                 << pair.bg;
        }
      }
    }
  }
}

// Classic values alone, the pair empty, are done with as they are read: the fold takes them.
TEST(Colours, FoldTakesEveryClassicValueWhileThePairIsEmpty) {
  for (const std::int16_t value :
       {0, 1, 5, 22, 25, 30, 37, 39, 40, 47, 49, 90, 97, 2, 255, 256, -1}) {
    ClassicColourFold fold(0x07, second_path_bytes(false));
    fold(value);
    EXPECT_TRUE(fold.complete()) << value;
  }
  for (const std::int16_t value : {7, 38, 48, 100, 107}) {
    ClassicColourFold fold(0x07, second_path_bytes(false));
    fold(value);
    EXPECT_FALSE(fold.complete()) << value;
  }
}

}  // namespace
}  // namespace kib
