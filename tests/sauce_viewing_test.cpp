// A file's SAUCE trailer is not part of its picture: the drawing ends where the trailer begins,
// exactly as at the file's physical end, and every byte before it is drawn as always.
#include <gtest/gtest.h>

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
                    "art\x1a" + kTwoComments + sauce_record(with_comments(3)),
                    "art\x1a" + kTwoComments},
        TrailerCase{"CommentBlockWithACountOfZero",
                    "art\x1a" + kTwoComments + sauce_record(with_comments(0)),
                    "art\x1a" + kTwoComments},
        TrailerCase{"RecordNotInTheLast128Bytes", "art\x1a" + kRecord + "x",
                    "art\x1a" + kRecord + "x"},
        TrailerCase{"ShorterThanARecord", "SAUCE00 short", "SAUCE00 short"},
        TrailerCase{"OtherCtrlZsAreSkippedAndTheBytesAfterThemDrawn",
                    "ab\x1a\x1a"
                    "cd\x1a" +
                        kRecord,
                    "ab\x1a\x1a"
                    "cd"},
        // The byte before the trailer is the file's last: an ESC there is drawn, a carriage
        // return still ends its line, a sequence is cut off.
        TrailerCase{"EscBeforeTheTrailerIsTheLastByte", "AB\x1b\x1a" + kRecord, "AB\x1b"},
        TrailerCase{"CarriageReturnBeforeTheTrailer", "AB\r\x1a" + kRecord, "AB\r"},
        TrailerCase{"SequenceCutByTheTrailer", "\x1b[1;3\x1a" + kRecord, "\x1b[1;3"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace kib
