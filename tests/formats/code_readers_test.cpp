// SPDX-License-Identifier: MIT
#include "formats/code_readers.h"

#include <gtest/gtest.h>

#include <string>

#include "support/viewing.h"

namespace kib {
namespace {

using namespace std::string_literals;

// Runs files in PCBoard and Avatar codes through their readers and checks the ANSI text that comes
// out, then draws such text on a page and checks its cells. A reader takes bytes through feed,
// appends ANSI to the caller's vector, and is told of the end by finish. Each table case goes
// through twice, whole and byte by byte, and both must give the same text, so a code split between
// two feed calls has to be carried over inside the reader.
template <typename Reader>
std::string read_whole(const std::string& file) {
  Reader reader;
  std::vector<std::uint8_t> ansi;
  reader.feed(std::span(reinterpret_cast<const std::uint8_t*>(file.data()), file.size()), ansi);
  reader.finish(ansi);
  return std::string(ansi.begin(), ansi.end());
}

// The same file fed one byte at a time.
template <typename Reader>
std::string read_bytewise(const std::string& file) {
  // One reader serves the whole loop, because the start of a code has to survive from one feed
  // call to the next. The span covers a local byte that is gone after its turn, so a reader has to
  // copy what it holds back.
  Reader reader;
  std::vector<std::uint8_t> ansi;
  for (const char c : file) {
    const auto byte = static_cast<std::uint8_t>(c);
    reader.feed(std::span(&byte, 1), ansi);
  }
  // Here the reader learns that a code it began will not be completed. PCBoard then gives the
  // pending bytes out as text ("ok@X1" stays whole), while Avatar drops them ("ab" is left of a
  // cut place command).
  reader.finish(ansi);
  return std::string(ansi.begin(), ansi.end());
}

// Both texts are std::string so that a case can hold NUL bytes. Such a case needs the s suffix,
// since a plain literal would end at its first NUL.
struct CodeCase {
  const char* what;
  std::string file;
  std::string ansi;
};

template <typename Reader>
void check_cases(std::initializer_list<CodeCase> cases) {
  for (const CodeCase& c : cases) {
    EXPECT_EQ(read_whole<Reader>(c.file), c.ansi) << c.what;
    EXPECT_EQ(read_bytewise<Reader>(c.file), c.ansi) << c.what << ", byte by byte";
  }
}

TEST(PcboardReader, ColourAndClearCodesBecomeAnsiAndTheRestPassesThrough) {
  // The first hex digit is the background, the second the foreground. In 1F, F is bright (1) plus
  // colour 7 (37), and 1 is PC blue, which is ANSI 44, as the two orders swap red and blue. In 8E
  // the 8 is the blink bit (5) over black (40). The leading 0 clears what an earlier code had set.
  check_cases<PcboardReader>({
      {"background digit first", "@X1Fhi", "\x1b[0;1;37;44mhi"},
      {"blink and bright", "@X8E", "\x1b[0;1;5;33;40m"},
      {"plain colours", "@X07", "\x1b[0;37;40m"},
      {"red is PC colour 4", "@X4C", "\x1b[0;1;31;41m"},
      {"clear", "a@CLS@b", "a\x1b[2Jb"},
      {"codes back to back", "@X01@X10", "\x1b[0;34;40m\x1b[0;30;44m"},
      {"an @ before a code", "@@X07", "@\x1b[0;37;40m"},
      {"a broken clear before a code", "@CL@X07", "@CL\x1b[0;37;40m"},
      {"lower-case hex is no code", "@X0f", "@X0f"},
      {"lower-case x is no code", "@x07", "@x07"},
      {"another macro", "@USER@ x", "@USER@ x"},
      {"cut short at the end", "ok@X1", "ok@X1"},
      {"an @ at the end", "mail@", "mail@"},
      {"ANSI passes", "\x1b[1;31mX\r\n", "\x1b[1;31mX\r\n"},
      {"NUL and Ctrl-Z pass", "a\0b\x1A"s, "a\0b\x1A"s},
  });
}

TEST(AvatarReader, Avatar0CodesBecomeAnsiAndTheRestPassesThrough) {
  // A ^V (0x16) starts a command, and ^Y (0x19) takes a byte and then a count. Both bytes after ^Y
  // are plain data, so a ^V there starts nothing. After a ^V that turns out to be text, the next
  // byte is looked at afresh and may start a command itself.
  check_cases<AvatarReader>({
      {"attribute",
       "\x16\x01\x1E"
       "X",
       "\x1b[0;1;33;44mX"},
      {"attribute with blink", "\x16\x01\x9F", "\x1b[0;1;5;37;44m"},
      {"blink", "\x16\x02", "\x1b[5m"},
      {"up", "\x16\x03", "\x1b[A"},
      {"down", "\x16\x04", "\x1b[B"},
      {"left", "\x16\x05", "\x1b[D"},
      {"right", "\x16\x06", "\x1b[C"},
      {"clear to the end of the line, the cursor staying", "\x16\x07", "\x1b[s\x1b[K\x1b[u"},
      {"place: row, then column", "\x16\x08\x05\x0A", "\x1b[5;10H"},
      {"repeat", "\x19-\x03", "---"},
      {"repeat a code's byte: it stays a byte", "\x19\x16\x02", "\x16\x16"},
      {"repeat none", "a\x19x\x00z"s, "az"},
      {"clear the page in cyan", "\x0C", "\x1b[0;36;40m\x1b[2J"},
      {"no command: the ^V is text", "\x16\x09X", "\x16\x09X"},
      {"a ^V after a ^V", "\x16\x16\x01\x07", "\x16\x1b[0;37;40m"},
      {"ANSI passes", "\x1b[1;31mX\r\n", "\x1b[1;31mX\r\n"},
      {"a command cut short is dropped", "ab\x16\x08\x05", "ab"},
  });
}

// Every attribute of the PC, written as a PCBoard code and drawn by the byte loop, gives the
// cell exactly that attribute.
TEST(PcboardReader, EveryAttributeReachesThePageExactly) {
  std::string file;
  const char* hex = "0123456789ABCDEF";
  for (int attribute = 0; attribute < 256; ++attribute) {
    // The s suffix makes this string concatenation; with a bare literal, adding a char would move
    // a pointer. The digits are upper case because lower-case hex is no code.
    file += "@X"s + hex[attribute >> 4] + hex[attribute & 0x0F] + "#";
  }
  test::Viewing v;
  v.draw(read_whole<PcboardReader>(file));
  for (int attribute = 0; attribute < 256; ++attribute) {
    // The glyphs run on from row to row without line breaks: attribute 200 lies in row 2, column
    // 40.
    EXPECT_EQ(test::cell_at(v.page(), attribute / 80, attribute % 80),
              (test::Cell{'#', static_cast<std::uint8_t>(attribute)}))
        << "attribute " << attribute;
  }
}

TEST(AvatarReader, DrawnByTheByteLoopTheCodesDoWhatAvatarMeans) {
  test::Viewing v;
  // Fill row 2, place the cursor at row 3 column 5, clear to the end of the line there, go on
  // writing in place; then a repeat and a move right.
  const std::string file = std::string(80, '=') + "\r\n" + std::string(80, '=') + "\r\n" +
                           std::string(80, '=') +
                           "\x16\x08\x03\x05"
                           "\x16\x07"
                           "ab" +
                           "\x19*\x04"
                           "\x16\x06"
                           "c";
  v.draw(read_whole<AvatarReader>(file));
  // Avatar counts rows and columns from 1, so row 3 column 5 is row 2, column 4 here. Four '='
  // stay, "ab" and four stars fill columns 4 to 9, the move right skips column 10, and c lands in
  // column 11.
  EXPECT_EQ(test::trimmed_row(v.page(), 2), "====ab**** c");
  EXPECT_EQ(test::trimmed_row(v.page(), 3), "");
}

TEST(AvatarReader, ClearingThePageLeavesItCyanOnBlack) {
  test::Viewing v;
  v.draw(read_whole<AvatarReader>("\x16\x01\x1Fold\x0Cnew"));
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "new");
  EXPECT_EQ(test::cell_at(v.page(), 0, 0), (test::Cell{'n', 0x03}));
  // The blank cells carry 0x03 only because the colour is set before the page is cleared; the
  // other way round they would keep the 0x1F of "old".
  EXPECT_TRUE(test::row_blank(v.page(), 1, 0x03));
}

}  // namespace
}  // namespace kib
