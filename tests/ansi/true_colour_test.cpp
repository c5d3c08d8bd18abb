// SPDX-License-Identifier: MIT
// The true-colour forms of "m" and "t" at the ansi room's boundary: a sequence's bytes after
// ESC "[" go through the grammar and the command, from the colours a file starts with.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ansi/escape.h"
#include "ansi/sequence_grammar.h"
#include "console/memory/memory_console.h"

namespace kib {
namespace {

// Each row gives colour sequences and the state they must leave: the classic attribute byte in
// ctx.render and the pair of own colours in ctx.escape. The test sets up a fresh context, perform
// runs the sequences through the grammar and then the command, and all three results are compared,
// so a change to the wrong one shows. kNone stands for a half of the pair that has no colour of
// its own.
constexpr OwnColour kNone = kNoOwnColour;

// Splits 0xRRGGBB, each cast keeping the low byte: 0x0A141E gives 10, 20 and 30.
constexpr OwnColour rgb(std::uint32_t value) {
  return own_colour(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                    static_cast<std::uint8_t>(value));
}

// Performs each sequence of "38;2;1;2;3m|31m" as after its ESC "[".
void perform(EscapeContext& ctx, const std::string& sequences) {
  std::size_t at = 0;
  while (at < sequences.size()) {
    // The last sequence has no "|" after it, so find gives npos and min makes that the string's
    // size. In the example above, end is 11, then at is 12 and end 15; at finishes at 16, past the
    // size, which is why the loop tests with "<".
    const std::size_t end = std::min(sequences.find('|', at), sequences.size());
    ctx.escape.EscParamCount = 0;
    ControlSequence sequence(ctx.escape);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(sequences.data()) + at;
    // The whole piece must be taken: a row with bytes left after its command byte fails here.
    EXPECT_EQ(sequence.feed({bytes, end - at}), end - at);
    EXPECT_TRUE(sequence.ended());
    perform_command(ctx, sequence.command());
    // Only after the command has run, since it is handed just ctx and the command byte and so
    // finds its values in ctx.escape.
    clear_params(ctx.escape);
    at = end + 1;
  }
}

struct TrueColourCase {
  const char* name;
  std::string sequences;  // each after its ESC "["
  // Foreground in the low four bits, 08h of them for bright; background in the next three; 80h for
  // blink. Red is 4 and blue 1 here, so 31 gives 0x04 and 44 gives 0x17.
  int attr;
  OwnColour fg;
  OwnColour bg;
};

class TrueColour : public testing::TestWithParam<TrueColourCase> {};

TEST_P(TrueColour, SetsThePairAndTheAttribute) {
  const TrueColourCase& c = GetParam();
  MemoryConsole machine;
  Console console = machine.console();
  EscapeContext ctx(console);
  start_file_colours(ctx.escape);
  // The attribute most rows expect to find unchanged, as a true colour is kept beside it and does
  // not alter it.
  ctx.render.TextAttr = kNormalAttr;
  perform(ctx, c.sequences);
  EXPECT_EQ(ctx.render.TextAttr, c.attr);
  // Codes that change the attribute's foreground, 1 for bright among them, drop the own one; 5 for
  // blink drops the background's instead, and 0 and 7 drop both.
  EXPECT_EQ(ctx.escape.TruePair.fg, c.fg);
  EXPECT_EQ(ctx.escape.TruePair.bg, c.bg);
}

// Values wrap to signed 16 bits before they are clamped to 0-255: 300 gives 255, 40000 is -25536
// and gives 0, 65535 is -1 and gives 0. Cube index 100 is 84 past 16, and 84 = 2*36 + 2*6 + 0, so
// its levels 2, 2, 0 make 0x878700. Greys start at 8 and go up by 10: 255 is the 23rd step after
// 232, 8 + 230 = 0xEE.
INSTANTIATE_TEST_SUITE_P(
    Forms, TrueColour,
    testing::Values(
        TrueColourCase{"Foreground", "38;2;10;20;30m", 0x07, rgb(0x0A141E), kNone},
        TrueColourCase{"Background", "48;2;1;2;3m", 0x07, kNone, rgb(0x010203)},
        TrueColourCase{"ValuesClampedAfterWrapping", "38;2;300;40000;65535m", 0x07, rgb(0xFF0000),
                       kNone},
        TrueColourCase{"Xterm1IsVgaRed", "38;5;1m", 0x07, rgb(0xAA0000), kNone},
        TrueColourCase{"Xterm9IsBrightRed", "48;5;9m", 0x07, kNone, rgb(0xFF5555)},
        TrueColourCase{"XtermCube", "38;5;100m", 0x07, rgb(0x878700), kNone},
        TrueColourCase{"XtermCubeCorner", "38;5;231m", 0x07, rgb(0xFFFFFF), kNone},
        TrueColourCase{"XtermGreys", "38;5;232m|48;5;255m", 0x07, rgb(0x080808), rgb(0xEEEEEE)},
        TrueColourCase{"XtermIndexClamped", "38;5;65535m", 0x07, rgb(0x000000), kNone},
        TrueColourCase{"ElevenParameters", "0;1;38;2;1;2;3;48;2;4;5;6;44m", 0x1F, rgb(0x010203),
                       kNone},
        // Incomplete forms end the command's colours there; what came before stays.
        TrueColourCase{"MissingBlue", "31;38;2;1;2m", 0x04, kNone, kNone},
        TrueColourCase{"MissingIndex", "44;48;5m", 0x17, kNone, kNone},
        TrueColourCase{"NothingAfter38", "38m", 0x07, kNone, kNone},
        TrueColourCase{"UnknownFormEndsTheColours", "38;3;1;2;3m", 0x07, kNone, kNone},
        // A classic code after a true colour means the classic colour.
        TrueColourCase{"ClassicForegroundClearsIt", "38;2;1;2;3;31m", 0x04, kNone, kNone},
        TrueColourCase{"BrightClearsTheForeground", "38;2;1;2;3;48;2;4;5;6;1m", 0x0F, kNone,
                       rgb(0x040506)},
        TrueColourCase{"BlinkClearsTheBackground", "38;2;1;2;3;48;2;4;5;6;5m", 0x87, rgb(0x010203),
                       kNone},
        TrueColourCase{"ResetClearsBoth", "38;2;1;2;3;48;2;4;5;6;0m", 0x07, kNone, kNone},
        TrueColourCase{"SwapClearsBoth", "38;2;1;2;3;48;2;4;5;6;7m", 0x70, kNone, kNone},
        TrueColourCase{"ClassicBackgroundClearsIt", "48;2;1;2;3;42m", 0x27, kNone, kNone},
        TrueColourCase{"Bright90To97", "90m", 0x08, kNone, kNone},
        TrueColourCase{"Bright93IsYellow", "38;2;1;2;3;93m", 0x0E, kNone, kNone},
        TrueColourCase{"Bright100To107AreOwnBackgrounds", "5;101m", 0x87, kNone, rgb(0xFF5555)},
        TrueColourCase{"DefaultColours", "1;31;44m|39m", 0x1F, kNone, kNone},
        TrueColourCase{"DefaultBackground", "31;44m|48;2;1;1;1;49m", 0x04, kNone, kNone},
        TrueColourCase{"NormalIntensityAndSteady", "1;5;31m|22;25m", 0x04, kNone, kNone},
        TrueColourCase{"PabloForeground", "1;10;20;30t", 0x07, rgb(0x0A141E), kNone},
        TrueColourCase{"PabloBackground", "0;10;20;30t", 0x07, kNone, rgb(0x0A141E)},
        TrueColourCase{"PabloClamped", "1;300;40000;7t", 0x07, rgb(0xFF0007), kNone},
        TrueColourCase{"PabloTooFewValues", "1;10;20t", 0x07, kNone, kNone},
        TrueColourCase{"PabloUnknownSelector", "2;10;20;30t", 0x07, kNone, kNone},
        TrueColourCase{"PabloThenClassic", "1;10;20;30t|32m", 0x02, kNone, kNone}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kib
