// SPDX-License-Identifier: MIT
// Outside text repeated in messages: controls and broken UTF-8 come out as escapes.
#include "console/pc/printable_text.h"

#include <gtest/gtest.h>

namespace kib {
namespace {

using namespace std::string_view_literals;

// Outside text and what it comes out as.
struct Case {
  std::string_view in;
  std::string_view out;
};

TEST(PrintableText, ControlsAndInvalidBytesAreEscaped) {
  const Case cases[] = {
      {"plain NAME.ANS", "plain NAME.ANS"},
      {"\x1b]0;owned\x07", "\\e]0;owned\\x07"},              // title change
      {"\x1b]52;c;cHduZWQ=\x07", "\\e]52;c;cHduZWQ=\\x07"},  // clipboard
      {"tab\there\nnl\rcr\x7f", "tab\\x09here\\x0anl\\x0dcr\\x7f"},
      {"a\0b"sv, "a\\x00b"},
      {"\x9b"
       "31m",
       "\\x9b31m"},  // raw C1 CSI
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},                                          // C1 CSI in UTF-8
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\u0080\\u009f\xc2\xa0"},  // C1 range ends; NBSP stays
      {"caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x8e\xa8", "caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x8e\xa8"},
      {"\xc3", "\\xc3"},                             // truncated
      {"\xc0\x9b", "\\xc0\\x9b"},                    // overlong CSI
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // surrogate
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe2\x96"
       "x",
       "\\xe2\\x96x"},
      {"back\\slash \\e", "back\\\\slash \\\\e"},  // not to be read as an escape
  };
  for (const Case& c : cases) EXPECT_EQ(printable_text(c.in), c.out) << c.out;
}

TEST(PrintableText, EveryByteOnItsOwnComesOutAsPrintableAscii) {
  std::string every_byte;
  for (int b = 0; b < 256; ++b) every_byte += static_cast<char>(b);
  for (const char c : printable_text(every_byte + every_byte)) {
    const auto u = static_cast<unsigned char>(c);
    EXPECT_FALSE(u < 0x20 || u == 0x7F || u >= 0x80) << static_cast<int>(u);
  }
}

TEST(ListableName, EachControlAndEachInvalidByteIsOneUnderscore) {
  const Case cases[] = {
      {"plain NAME.ANS", "plain NAME.ANS"},
      {"\x1b[2J\x07\n\x7f", "_[2J___"},
      {"a\0b"sv, "a_b"},
      {"\x9b"
       "31m",
       "_31m"},                                    // raw C1 CSI
      {"\xc2\x9b\xc2\x80\xc2\xa0", "__\xc2\xa0"},  // C1 in UTF-8, one each; NBSP stays
      {"caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x8e\xa8", "caf\xc3\xa9 \xe2\x96\x88 \xf0\x9f\x8e\xa8"},
      {"\xe2\x96"
       "x",
       "__x"},                            // truncated
      {"\xc0\xaf\xed\xa0\x80", "_____"},  // overlong, surrogate
      {"back\\slash", "back\\slash"},
  };
  for (const Case& c : cases) EXPECT_EQ(listable_name(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace kib
