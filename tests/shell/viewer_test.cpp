// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "support/viewing.h"

namespace kib {
namespace {

// Runs whole viewings against a console and disk held in memory and checks how a drawing starts,
// what stops it and when the end-of-file wait follows. Keys are queued ahead, either after a
// number of reads or for an idle step of the wait. An idle_steps_left of 0 therefore shows that
// the wait was reached and its queued steps were used.
TEST(Viewer, ClearsThePageAndHidesTheCursorBeforeDrawing) {
  test::Viewing v;
  v.page()[0] = 'Q';
  v.machine().set_cursor(3, 3);
  v.machine().when_idle_press(keys::kEscape);
  v.view("");
  EXPECT_TRUE(test::row_blank(v.page(), 0));
  EXPECT_EQ(v.machine().cursor_row(), kHiddenCursorRow);
  EXPECT_EQ(v.machine().cursor_col(), 0);
  EXPECT_EQ(v.machine().idle_steps_left(), 0u);  // the empty file went straight to the wait
}

TEST(Viewer, AKeyStopsTheDrawingBetweenTwoBytes) {
  test::Viewing v;
  // The key arrives with the third byte, so A, B and C are drawn and D is not. The key is taken
  // from the buffer too, so it cannot act on what comes next.
  v.machine().press_after_reads(3, 'x');
  v.view("ABCDEF");  // no idle step: a stopped drawing has no end-of-file wait
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "ABC");
  EXPECT_EQ(v.machine().keys_buffered(), 0u);
  EXPECT_EQ(v.disk().open_count(), 0);
}

TEST(Viewer, AKeyDoesNotStopInsideASequence) {
  test::Viewing v;
  // Two reads cover only ESC and [. The sequence still completes, giving attribute 0x04, and the
  // drawing stops before A.
  v.machine().press_after_reads(2, 'x');  // arrives while ESC [ 3 1 m is being read
  v.view("\x1b[0;31mAB");
  EXPECT_EQ(v.rs().TextAttr, 0x04);
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "");
}

TEST(Viewer, AFileThatCannotBeOpenedGivesABlankPageAndTheWait) {
  test::Viewing v;
  v.machine().when_idle_press('q');
  set_text(v.program().shell.FileName, "GONE.ANS");
  view_file(v.program());
  EXPECT_EQ(v.rs().FileStatus, dos_error::kFileNotFound);
  EXPECT_TRUE(test::row_blank(v.page(), 0));
  EXPECT_EQ(v.machine().idle_steps_left(), 0u);
}

TEST(Viewer, AReadThatFailsEndsTheDrawingAsTheEndOfTheFileDoes) {
  test::Viewing v;
  // Three bytes can be read before the fault, so ABC stays on the page.
  v.disk().add(DescribedEntry{"BAD.ANS", 0, "ABCDEF", 3, dos_error::kReadFault});
  set_text(v.program().shell.FileName, "BAD.ANS");
  v.machine().when_idle_press('q');
  view_file(v.program());
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "ABC");
  EXPECT_EQ(v.rs().FileStatus, dos_error::kReadFault);
  EXPECT_EQ(v.disk().open_count(), 0);
  EXPECT_EQ(v.machine().idle_steps_left(), 0u);
}

TEST(Viewer, TheFileIsClosedBeforeTheWait) {
  test::Viewing v;
  // Starting at -1 tells a wait that never ran from one with no open files.
  int open_during_wait = -1;
  v.machine().when_idle([&] {
    open_during_wait = v.disk().open_count();
    v.machine().press('q');
  });
  v.view("picture");
  EXPECT_EQ(open_during_wait, 0);
}

TEST(Viewer, EachViewingStartsAfresh) {
  test::Viewing v;
  v.rs().PagePause = 1;
  v.rs().DisplaySpeed = 2;
  // Leaves a colour, a part-filled row and a count of lines behind. These must be reset, while
  // PagePause and DisplaySpeed are settings that must survive.
  v.draw("\x1b[0;1;31m" + test::numbered_lines(23) + "half");
  v.draw("x", "NEXT.ANS");
  EXPECT_EQ(v.rs().ScrollbackPos, v.rs().ScrollbackSize);
  EXPECT_EQ(v.rs().ScrollbackUsed, 0);
  EXPECT_EQ(v.rs().PageLineCount, 0);
  EXPECT_EQ(v.rs().CursorCol, 1);
  EXPECT_EQ(test::cell_at(v.page(), 0, 0).attr, 0x07);
  EXPECT_EQ(v.rs().PagePause, 1);
  EXPECT_EQ(v.rs().DisplaySpeed, 2);
}

TEST(Viewer, AnyByteStreamIsDrawnWithinThePage) {
  // Random streams: nothing may crash, hang, or land outside the page and the block.
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return static_cast<char>(seed >> 16);
  };
  const char alphabet[] = "\x1b[;0123456789HfABCDsuJKm\r\n\x1a?x";
  for (int stream = 0; stream < 200; ++stream) {
    std::string bytes;
    for (int i = 0; i < 2000; ++i) {
      const char c = next();
      // Even streams use raw bytes; odd ones draw from the alphabet, so that sequences form often.
      // The unsigned cast keeps the index from going negative, and the - 1 leaves out the closing
      // NUL.
      bytes.push_back(
          stream % 2 == 0 ? c : alphabet[static_cast<unsigned char>(c) % (sizeof alphabet - 1)]);
    }
    test::Viewing v;
    v.draw(bytes);
    EXPECT_EQ(v.rs().FileStatus, file_status::kEndOfFile);
    EXPECT_GE(v.rs().ScrollbackPos, 1);
    EXPECT_LE(v.rs().ScrollbackPos, v.rs().ScrollbackSize);
  }
}

}  // namespace
}  // namespace kib
