// SPDX-License-Identifier: MIT
// A file's SAUCE trailer is not part of its picture: the drawing ends where the trailer begins,
// exactly as at the file's physical end, and every byte before it is drawn as always.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/sauce_bytes.h"
#include "support/viewing.h"

namespace kib {
namespace {

using test::comment_block;
using test::sauce_record;
using test::SauceFields;

SauceFields with_comments(std::uint8_t lines) {
  SauceFields f;
  f.comment_lines = lines;
  return f;
}

SauceFields titled(const std::string& title) {
  SauceFields f;
  f.title = title;
  return f;
}

struct TrailerCase {
  const char* name;
  std::string file;
  std::string drawn;  // the bytes whose drawing the file's drawing must equal
};

class TrailerDrawing : public testing::TestWithParam<TrailerCase> {};

TEST_P(TrailerDrawing, DrawsWhatStandsBeforeTheTrailer) {
  const TrailerCase& c = GetParam();
  test::Viewing whole;
  whole.draw(c.file);
  test::Viewing expected;
  expected.draw(c.drawn);
  EXPECT_EQ(whole.page(), expected.page());
  EXPECT_EQ(whole.rs().CursorRow, expected.rs().CursorRow);
  EXPECT_EQ(whole.rs().CursorCol, expected.rs().CursorCol);
  EXPECT_EQ(whole.rs().TextAttr, expected.rs().TextAttr);
  EXPECT_EQ(whole.rs().FileStatus, file_status::kEndOfFile);
}

const std::string kRecord = sauce_record({});
const std::string kTwoComments = comment_block({"first", "second"});

INSTANTIATE_TEST_SUITE_P(
    Files, TrailerDrawing,
    testing::Values(
        TrailerCase{"CtrlZAndRecord", "art\x1a" + kRecord, "art"},
        TrailerCase{"RecordWithoutCtrlZ", "art" + kRecord, "art"},
        TrailerCase{"OnlyATrailer", "\x1a" + kRecord, ""},
        TrailerCase{"CommentBlockWhereTheCountSays",
                    "art\x1a" + kTwoComments + sauce_record(with_comments(2)), "art"},
        // Two lines stand where the record counts three: the block is not the trailer's.
        TrailerCase{"CommentBlockNotWhereTheCountSays",
                    "art\x1a" + kTwoComments + sauce_record(with_comments(3)), "art"},
        TrailerCase{"CommentBlockWithACountOfZero",
                    "art\x1a" + kTwoComments + sauce_record(with_comments(0)), "art"},
        TrailerCase{"RecordNotInTheLast128Bytes", "art\x1a" + kRecord + "x", "art"},
        TrailerCase{"RecordNotInTheLast128BytesWithoutCtrlZ", "art" + kRecord + "x",
                    "art" + kRecord + "x"},
        TrailerCase{"CtrlZInsideTheRecordIsTheTrailers", "art" + sauce_record(titled("a\x1a")),
                    "art"},
        TrailerCase{"ShorterThanARecord", "SAUCE00 short", "SAUCE00 short"},
        // DOS's text convention: the first Ctrl-Z ends the text, credits after it are hidden.
        TrailerCase{"TheFirstCtrlZEndsThePicture",
                    "ab\x1a\x1a"
                    "cd\x1a" +
                        kRecord,
                    "ab"},
        TrailerCase{"CtrlZWithoutATrailer", "ab\x1a\r\ncredits", "ab"},
        // Every read meets the end there: the byte a carriage return swallows, an escape
        // parameter, the byte after an ESC.
        TrailerCase{"CtrlZAfterACarriageReturn", "ab\r\x1a\nX", "ab\r"},
        TrailerCase{"CtrlZInsideASequence",
                    "\x1b[1;3\x1a"
                    "1mX",
                    "\x1b[1;3"},
        TrailerCase{"CtrlZInsideAString", "a\x1b]8;;x\x1a\x07b", "a\x1b]8;;x"},
        // The byte before the trailer is the file's last: an ESC there is drawn, a carriage
        // return still ends its line, a sequence is cut off.
        TrailerCase{"EscBeforeTheTrailerIsTheLastByte", "AB\x1b\x1a" + kRecord, "AB\x1b"},
        TrailerCase{"CarriageReturnBeforeTheTrailer", "AB\r\x1a" + kRecord, "AB\r"},
        TrailerCase{"SequenceCutByTheTrailer", "\x1b[1;3\x1a" + kRecord, "\x1b[1;3"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

SauceFields flagged(std::uint8_t data_type, std::uint8_t flags) {
  SauceFields f;
  f.data_type = data_type;
  f.flags = flags;
  return f;
}

// Blinking white on light grey, then the trailer: written as ANSI, or as the picture of cells
// that binary text (a row of two cells, file type 1) and XBin data (one cell, bit 7 blinking
// by its header) are.
std::string blinking_art(const SauceFields& fields) {
  std::string art = "\x1b[0;5;47mX";
  if (fields.data_type == 5) art = "X\xF7 \x07";
  if (fields.data_type == 6) art = std::string("XBIN\x1a\x01\0\x01\0\x10\0", 11) + "X\xF7";
  return art + "\x1a" + sauce_record(fields);
}

TEST(IceColours, BitSevenIsABrightBackgroundWhileAFileThatAsksForItIsViewed) {
  struct IceCase {
    const char* what;
    SauceFields fields;
    Bit7 while_viewed;
  };
  const IceCase cases[] = {
      {"character data with the iCE flag", flagged(1, 0x01), Bit7::kBrightBackground},
      {"binary text with the iCE flag", flagged(5, 0x01), Bit7::kBrightBackground},
      {"the flag among other flags", flagged(1, 0x13), Bit7::kBrightBackground},
      {"character data without the flag", flagged(1, 0x1E), Bit7::kBlink},
      {"bitmap data with the flag", flagged(2, 0x01), Bit7::kBlink},
      {"XBin data with the flag", flagged(6, 0x01), Bit7::kBlink},
  };
  for (const IceCase& c : cases) {
    test::Viewing v;
    std::optional<Bit7> seen;
    v.machine().when_idle([&] {
      seen = v.machine().bit7();
      v.machine().press(keys::kEscape);
    });
    v.view(blinking_art(c.fields));
    EXPECT_EQ(seen, c.while_viewed) << c.what;
    EXPECT_EQ(v.machine().bit7(), Bit7::kBlink) << c.what << ": blinking again afterwards";
    EXPECT_EQ(test::cell_at(v.page(), 0, 0), (test::Cell{'X', 0xF7}))
        << c.what << ": the page's bytes";
  }
}

TEST(IceColours, TheNextFileBlinksAgainAndAStoppedDrawingEndsThemToo) {
  test::Viewing v;
  std::vector<Bit7> seen;
  const auto look_then_press = [&] {
    seen.push_back(v.machine().bit7());
    v.machine().press(keys::kEscape);
  };
  v.machine().when_idle(look_then_press);
  v.machine().when_idle(look_then_press);
  v.view(blinking_art(flagged(1, 0x01)));
  v.view("\x1b[0;5;47mX");
  EXPECT_EQ(seen, (std::vector<Bit7>{Bit7::kBrightBackground, Bit7::kBlink}));

  v.machine().press_after_reads(v.machine().files().reads_served() + 2, 'x');
  v.view(blinking_art(flagged(1, 0x01)));
  EXPECT_EQ(v.rs().CursorCol, 0) << "the key stopped the drawing";
  EXPECT_EQ(v.machine().bit7(), Bit7::kBlink);
}

}  // namespace
}  // namespace kib
