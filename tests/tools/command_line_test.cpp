// SPDX-License-Identifier: MIT
// Both programs' command lines from outside: each fault named by its word and why, with exit
// status 2 and nothing on standard output; help and version, and their failed writes; the
// options --help lists are the ones the man page describes.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

using kib::test::ProgramRun;

// Runs the two built programs as child processes and judges them by exit status, standard output
// and standard error alone. Two tables drive parameterized tests: one pairs faulty command lines
// with the exact first error line, the other pairs help and version requests with the words their
// output begins with. Two single tests follow, one on control characters in a repeated path, one
// that reduces help text and man page to sets of option names and compares the sets. Arguments go
// through a shell, so quotes and substitutions in them are expanded before a program sees them.
std::string first_line(const std::string& text) {
  // Without a newline, find returns npos and substr keeps the whole text; an empty text gives an
  // empty line, which then fails the comparison with the expected message.
  return text.substr(0, text.find('\n'));
}

struct Fault {
  // Ends the test's name in GoogleTest, so it must be unique within the table and made of letters,
  // digits and underscores.
  const char* label;
  const char* program;  // KIBVIEW_PATH or KIBRENDER_PATH
  // Shell source rather than a list of words: '' arrives as an empty argument, and a quoted
  // $(printf ...) as one argument holding the bytes printf wrote.
  const char* arguments;
  // Compared for equality, so the program's name in front counts, and so does the pointer to
  // --help that ends kibview's lines.
  const char* said;  // the first line on standard error
};

class CommandLineFault : public testing::TestWithParam<Fault> {};

TEST_P(CommandLineFault, IsNamedWithItsWordAndWhyAndExitsTwo) {
  const Fault& fault = GetParam();
  const ProgramRun r = kib::test::run_program(fault.program, fault.arguments);
  EXPECT_EQ(r.status, 2);
  // Lines after the first are left unchecked, so a program may say more below the fault.
  EXPECT_EQ(first_line(r.err), fault.said);
  // This matters most for rows such as "--help --bogus": the help text must not have gone out
  // before the unknown option was found.
  EXPECT_TRUE(r.out.empty()) << r.out;
}

// "f" is never read: a fault ends the run before any file is opened.
const Fault kFaults[] = {
    // Unknown, and winning over help, version and every other fault.
    {"RenderUnknown", KIBRENDER_PATH, "--bogus", "kibrender: '--bogus': unknown option"},
    {"RenderUnknownBeforeHelp", KIBRENDER_PATH, "--help --bogus",
     "kibrender: '--bogus': unknown option"},
    {"RenderUnknownBeforeConflict", KIBRENDER_PATH, "--png --utf8 --bogus f",
     "kibrender: '--bogus': unknown option"},
    {"RenderUnknownShort", KIBRENDER_PATH, "--bin -x f", "kibrender: '-x': unknown option"},
    {"RenderUnknownWithValue", KIBRENDER_PATH, "--bin --bogus=3 f",
     "kibrender: '--bogus=3': unknown option"},
    {"RenderUnknownEscaped", KIBRENDER_PATH, "--bin \"$(printf -- '--\\033]0;x\\007')\" f",
     "kibrender: '--\\e]0;x\\x07': unknown option"},
    {"ViewUnknown", KIBVIEW_PATH, "--bogus",
     "kibview: '--bogus': unknown option (see kibview --help)"},
    {"ViewUnknownBeforeHelp", KIBVIEW_PATH, "--help --bogus",
     "kibview: '--bogus': unknown option (see kibview --help)"},
    {"ViewUnknownBeforeVersion", KIBVIEW_PATH, "-V -x",
     "kibview: '-x': unknown option (see kibview --help)"},
    // Conflicts: the modes, and options of another mode.
    {"PngWithUtf8", KIBRENDER_PATH, "--png --utf8 f",
     "kibrender: '--utf8': conflicts with '--png'"},
    {"BinWithState", KIBRENDER_PATH, "--bin --state f",
     "kibrender: '--state': conflicts with '--bin'"},
    {"ConflictBeforeHelp", KIBRENDER_PATH, "--help --sauce --png f",
     "kibrender: '--png': conflicts with '--sauce'"},
    {"BinWithOutdir", KIBRENDER_PATH, "--bin --outdir x f",
     "kibrender: '--outdir': conflicts with '--bin'"},
    {"StateWithOutput", KIBRENDER_PATH, "--state -o x f",
     "kibrender: '-o': conflicts with '--state'"},
    {"SauceWithIce", KIBRENDER_PATH, "--sauce --ice f",
     "kibrender: '--ice': conflicts with '--sauce'"},
    {"SauceWithMaxBytes", KIBRENDER_PATH, "--sauce --max-bytes 9 f",
     "kibrender: '--max-bytes': conflicts with '--sauce'"},
    {"Utf8WithFont", KIBRENDER_PATH, "--utf8 --font x f",
     "kibrender: '--font': conflicts with '--utf8'"},
    {"Utf8WithScale", KIBRENDER_PATH, "--utf8 --scale 2 f",
     "kibrender: '--scale': conflicts with '--utf8'"},
    {"Utf8WithBlink", KIBRENDER_PATH, "--utf8 --blink f",
     "kibrender: '--blink': conflicts with '--utf8'"},
    {"BinWithPage", KIBRENDER_PATH, "--bin --page f",
     "kibrender: '--page': conflicts with '--bin'"},
    {"PngWithColors", KIBRENDER_PATH, "--png --colors 16 f",
     "kibrender: '--colors': conflicts with '--png'"},
    {"OutputWithOutdir", KIBRENDER_PATH, "--png -o x --outdir y f",
     "kibrender: '--outdir': conflicts with '-o'"},
    // Missing values.
    {"OutdirWithoutValue", KIBRENDER_PATH, "--utf8 --outdir",
     "kibrender: '--outdir': missing value"},
    {"OutputWithoutValue", KIBRENDER_PATH, "--png -o", "kibrender: '-o': missing value"},
    {"MaxBytesWithoutValue", KIBRENDER_PATH, "--bin f --max-bytes",
     "kibrender: '--max-bytes': missing value"},
    // Values given to flags.
    {"FlagGivenAValue", KIBRENDER_PATH, "--utf8 --ice=maybe f",
     "kibrender: '--ice': takes no value"},
    {"ModeGivenAValue", KIBRENDER_PATH, "--png=no f", "kibrender: '--png': takes no value"},
    {"PageGivenAValue", KIBRENDER_PATH, "--png --page=1 f", "kibrender: '--page': takes no value"},
    {"BlinkGivenAnotherValue", KIBRENDER_PATH, "--png --blink=slow f",
     "kibrender: '--blink': 'slow' is out of range, on or off"},
    // --blink takes "on" or "off" after it as its value, and no other word: the FILE after
    // it is a FILE, and with none there is no FILE.
    {"BlinkOffWithoutFile", KIBRENDER_PATH, "--png --blink off", "kibrender: no FILE given"},
    {"BlinkOnWithoutFile", KIBRENDER_PATH, "--png --blink on", "kibrender: no FILE given"},
    {"BlinkWithoutFile", KIBRENDER_PATH, "--png --blink", "kibrender: no FILE given"},
    {"ViewHelpGivenAValue", KIBVIEW_PATH, "--help=yes",
     "kibview: '--help': takes no value (see kibview --help)"},
    // Values out of range, or not numbers.
    {"ScaleTooLarge", KIBRENDER_PATH, "--png --scale 5 f",
     "kibrender: '--scale': '5' is out of range, 1 to 4"},
    {"ScaleNotANumber", KIBRENDER_PATH, "--png --scale two f",
     "kibrender: '--scale': 'two' is not a whole number"},
    {"CellWidthTen", KIBRENDER_PATH, "--png --cell-width 10 f",
     "kibrender: '--cell-width': '10' is out of range, 8 or 9"},
    {"ColorsEight", KIBRENDER_PATH, "--utf8 --colors 8 f",
     "kibrender: '--colors': '8' is out of range, 16 or 256"},
    {"JobsZero", KIBRENDER_PATH, "--png --outdir d -j 0 f",
     "kibrender: '-j': '0' is out of range, 1 to 1024"},
    {"MaxBytesNegative", KIBRENDER_PATH, "--bin --max-bytes -1 f",
     "kibrender: '--max-bytes': '-1' is not a whole number"},
    {"MaxBytesInHex", KIBRENDER_PATH, "--bin --max-bytes 0x10 f",
     "kibrender: '--max-bytes': '0x10' is not a whole number"},
    {"MaxBytesPastSixtyFourBits", KIBRENDER_PATH, "--bin --max-bytes 18446744073709551616 f",
     "kibrender: '--max-bytes': '18446744073709551616' is out of range, 0 to "
     "18446744073709551615"},
    {"ColumnsBelowEighty", KIBRENDER_PATH, "--png --columns 79 f",
     "kibrender: '--columns': '79' is out of range, 80 to 1000"},
    {"ColumnsAboveAThousand", KIBVIEW_PATH, "--columns 1001",
     "kibview: '--columns': '1001' is out of range, 80 to 1000 (see kibview --help)"},
    {"SauceWithColumns", KIBRENDER_PATH, "--sauce --columns 160 f",
     "kibrender: '--columns': conflicts with '--sauce'"},
    // Leading zeros are decimal: 010 is ten.
    {"ScaleTenWithALeadingZero", KIBRENDER_PATH, "--png --scale 010 f",
     "kibrender: '--scale': '010' is out of range, 1 to 4"},
    // Empty names.
    {"OutdirEmpty", KIBRENDER_PATH, "--utf8 --outdir '' f", "kibrender: '--outdir': an empty name"},
    {"OutputEmpty", KIBRENDER_PATH, "--utf8 -o '' f", "kibrender: '-o': an empty name"},
    {"FontEmpty", KIBRENDER_PATH, "--png --font '' f", "kibrender: '--font': an empty name"},
    // What is missing.
    {"NoMode", KIBRENDER_PATH, "f",
     "kibrender: no mode given: one of --bin, --state, --sauce, --png, --utf8"},
    {"NothingAtAll", KIBRENDER_PATH, "",
     "kibrender: no mode given: one of --bin, --state, --sauce, --png, --utf8"},
    {"NoFile", KIBRENDER_PATH, "--png -o x.png", "kibrender: no FILE given"},
};

// Each row becomes a test of its own, for example
// Faults/CommandLineFault.IsNamedWithItsWordAndWhyAndExitsTwo/PngWithUtf8, so one failing row does
// not hide the others.
INSTANTIATE_TEST_SUITE_P(Faults, CommandLineFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& case_info) {
                           return std::string(case_info.param.label);
                         });

struct Asked {
  const char* label;
  const char* program;
  const char* arguments;
  // A prefix only, so the rest of the text can change without touching the table.
  const char* begins;  // what standard output begins with
};

class HelpOrVersion : public testing::TestWithParam<Asked> {};

TEST_P(HelpOrVersion, IsWrittenWithExitZeroAndAFailedWriteExitsOne) {
  const Asked& asked = GetParam();
  const ProgramRun r = kib::test::run_program(asked.program, asked.arguments);
  EXPECT_EQ(r.status, 0);
  // Searching backwards from position 0 can match only at the very start: the result is 0 for a
  // prefix and npos for anything else.
  EXPECT_EQ(r.out.rfind(asked.begins, 0), 0u) << r.out;
  EXPECT_TRUE(r.err.empty()) << r.err;
  // /dev/full opens like any file but fails each write with ENOSPC. Small output may sit in a
  // buffer until it is flushed, so a program passes only if it notices a failure that late too.
  const ProgramRun full = kib::test::run_program(asked.program, asked.arguments, ">/dev/full");
  EXPECT_EQ(full.status, 1);
  // Searched for rather than matched from the start, because the same test serves both programs.
  // The words after the colon are the C library's message for ENOSPC.
  EXPECT_NE(full.err.find("cannot write to standard output: No space left on device"),
            std::string::npos)
      << full.err;
}

// The version rows stop at "1.", so 1.0 and 1.12 both match. RenderHelpWithAMode gives a mode but
// no FILE, and help must still win over the missing name.
const Asked kAsked[] = {
    {"ViewHelp", KIBVIEW_PATH, "--help", "kibview shows ANSI art"},
    {"ViewShortHelp", KIBVIEW_PATH, "-h", "kibview shows ANSI art"},
    {"ViewVersion", KIBVIEW_PATH, "--version", "kibview 1."},
    {"ViewShortVersion", KIBVIEW_PATH, "-V", "kibview 1."},
    {"RenderHelp", KIBRENDER_PATH, "--help", "kibrender draws ANSI art"},
    {"RenderShortHelp", KIBRENDER_PATH, "-h", "kibrender draws ANSI art"},
    {"RenderHelpWithAMode", KIBRENDER_PATH, "--png --help", "kibrender draws ANSI art"},
    {"RenderVersion", KIBRENDER_PATH, "--version", "kibrender 1."},
    {"RenderShortVersion", KIBRENDER_PATH, "-V", "kibrender 1."},
};

INSTANTIATE_TEST_SUITE_P(Asked, HelpOrVersion, testing::ValuesIn(kAsked),
                         [](const testing::TestParamInfo<Asked>& case_info) {
                           return std::string(case_info.param.label);
                         });

// A value repeated in a message is escaped as every name is: a font's path with controls in it.
TEST(CommandLine, AFontsPathIsRepeatedEscaped) {
  // The shell's printf turns \033 and \007 into real ESC and BEL bytes, and the double quotes keep
  // the result one argument. The art file is named too, so that the command line itself has no
  // fault.
  const ProgramRun r = kib::test::run_program(
      KIBRENDER_PATH, "--png --font \"$(printf 'x\\033]0;t\\007.psf')\" missing.ans", ">/dev/null");
  // Not the 2 of a faulty command line: here the words are accepted and the run fails afterwards.
  EXPECT_EQ(r.status, 1);
  // ESC must come out as \e and BEL as \x07. The match ends at the colon, which leaves the reason
  // open.
  EXPECT_EQ(r.err.rfind("kibrender: x\\e]0;t\\x07.psf: ", 0), 0u) << r.err;
  // Looks through all of standard error, since a raw ESC or BEL on a later line would reach the
  // terminal just the same.
  EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos);
}

// The options a text names: -x and --word, not inside a word ("Ctrl-C", "-256color").
std::set<std::string> options_named(const std::string& text) {
  // The first group stands in for a lookbehind, which std::regex does not have: it takes the start
  // or one character that is neither part of a word nor a dash. In "Ctrl-C" the dash follows "l",
  // so nothing matches; in "-V, --version" both names do. Being static, the pattern is compiled
  // once.
  static const std::regex option(R"((^|[^\w-])(--?[A-Za-z][a-z0-9-]*))");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
       it != std::sregex_iterator(); ++it) {
    // Group 2 leaves out the character matched in front. The pattern also accepts dashes at the
    // end, so "--word-" is cut to "--word"; the letter it requires stops the loop before the name
    // is empty.
    std::string name = (*it)[2];
    while (name.back() == '-') name.pop_back();
    // A set, so neither the order of the options nor how often a text mentions them affects the
    // comparison.
    names.insert(name);
  }
  return names;
}

// A man page as text: roff's "\-" is a minus.
std::string man_page_text(const std::string& name) {
  std::string text = kib::test::file_bytes(fs::path(KIB_MAN_DIR) / name);
  // Each pass removes one backslash, so the loop ends. Left as it is, "\-\-help" would be read as
  // "-help", because the second backslash parts the two dashes.
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  return text;
}

TEST(CommandLine, HelpAndTheManPageNameTheSameOptions) {
  const struct {
    const char* program;
    const char* page;
  } programs[] = {{KIBVIEW_PATH, "kibview.1"}, {KIBRENDER_PATH, "kibrender.1"}};
  for (const auto& p : programs) {
    const std::set<std::string> in_help =
        options_named(kib::test::run_program(p.program, "--help").out);
    // Guards the comparison below: if help printed nothing and the page could not be read, two
    // empty sets would compare equal and the test would pass.
    EXPECT_TRUE(in_help.contains("--help") && in_help.contains("-V")) << p.page;
    // Equality checks both directions: an option named only in the help fails here, and so does
    // one named only in the man page.
    EXPECT_EQ(in_help, options_named(man_page_text(p.page))) << p.page;
  }
}

}  // namespace
