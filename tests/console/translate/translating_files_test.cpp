// SPDX-License-Identifier: MIT
// PCBoard and Avatar screens served as ANSI: drawn through the viewer on the in-memory machine
// and checked cell for cell; the service's reads against the readers' own output, however the
// file is cut and read; what passes through untouched.
#include "console/translate/translating_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/memory/memory_console.h"
#include "console/memory/memory_disk.h"
#include "formats/code_readers.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "support/page_text.h"
#include "support/sauce_bytes.h"

namespace kib {
namespace {

// A program whose files are the disk's, served through the translating service.
class TranslatedViewing {
 public:
  // Members are built in the order of their declaration, and this list depends on it: the service
  // refers to disk_, console_ comes from machine_, and the program runs on console_.
  TranslatedViewing()
      : machine_({}, std::make_unique<TranslatingFiles>(disk_)),
        console_(machine_.console()),
        program_(std::make_unique<Program>(console_)) {
    acquire_scrollback(*program_);
  }

  // Draws `content` as the file `name`, as the viewer does, without the end-of-file wait.
  PageView draw(const std::string& name, const std::string& content) {
    // The file has to be on the disk before draw_file opens it by the name set below.
    disk_.add_file(name, content);
    set_text(program_->shell.FileName, name);
    draw_file(*program_);
    close_view_file(*program_);
    // The view refers to the machine's page, so this object has to outlive it.
    return machine_.page();
  }

 private:
  MemoryDisk disk_;  // outlives the machine, whose service reads it
  MemoryConsole machine_;
  Console console_;
  std::unique_ptr<Program> program_;
};

// Rows and columns count from 0 here, while the placing codes in the cases count from 1.
struct PlacedCell {
  int row;
  int col;
  char ch;
  std::uint8_t attr;
};

struct DrawnCase {
  const char* label;
  std::string name;
  std::string content;
  std::vector<PlacedCell> cells;  // every other cell is a space
};

// Taking the bytes as numbers avoids a trap of hex escapes, which swallow each hex digit that
// follows: 0x16 and then the letter A cannot be written as one plain literal.
std::string text_of(std::initializer_list<int> bytes) {
  std::string s;
  for (const int b : bytes) s += static_cast<char>(b);
  return s;
}

// Avatar/0's commands, as bytes.
const std::string kAttr = text_of({0x16, 0x01});
// Sets bit 7 of the current attribute, so 0x1E becomes 0x9E.
const std::string kBlink = text_of({0x16, 0x02});
const std::string kUp = text_of({0x16, 0x03});
const std::string kDown = text_of({0x16, 0x04});
const std::string kLeft = text_of({0x16, 0x05});
const std::string kRight = text_of({0x16, 0x06});
const std::string kClearToEnd = text_of({0x16, 0x07});
// Two bytes follow, the row and then the column, both counted from 1: 0x05 0x0A means cell (4, 9).
const std::string kPlace = text_of({0x16, 0x08});
// The character and a count byte follow; an asterisk and 0x04 draw four asterisks.
const std::string kRepeat = "\x19";
const std::string kClearPage = "\x0c";

// A PCBoard screen saved with a SAUCE record that says so, under a name that does not.
std::string pcboard_by_record(const std::string& screen) {
  // Data type 1 with file type 4 marks a PCBoard screen in a SAUCE record. The 0x1A put before the
  // record is the Ctrl-Z that ends the text.
  test::SauceFields fields;
  fields.data_type = 1;
  fields.file_type = 4;
  return screen + "\x1a" + test::sauce_record(fields);
}

// In @X1F the first digit is the background and the second the foreground. AvatarPlaceAndMoves
// runs like this: X goes to (4, 9) and leaves the cursor at (4, 10); up and right lead to (3, 11)
// for Y, which leaves it at (3, 12); two down and two left give (5, 10) for Z. Clearing the page
// in Avatar also changes the attribute, so the c that follows is expected in 0x03. Some literals
// are split with + so that a letter such as A is not taken into the hex escape before it.
const std::vector<DrawnCase> kDrawnCases = {
    {"PcboardColoursBackgroundFirst",
     "MENU.PCB",
     "@X1FHi@X4Ec",
     {{0, 0, 'H', 0x1F}, {0, 1, 'i', 0x1F}, {0, 2, 'c', 0x4E}}},
    {"PcboardBlinkingBackground", "BLINK.PCB", "@XC2!", {{0, 0, '!', 0xC2}}},
    {"PcboardClearPage",
     "CLS.PCB",
     "old text\r\nmore@CLS@@X0Anew",
     {{0, 0, 'n', 0x0A}, {0, 1, 'e', 0x0A}, {0, 2, 'w', 0x0A}}},
    {"PcboardTextThatIsNoCode",
     "TEXT.PCB",
     "@Xq@CL@@X1",
     {{0, 0, '@', 0x07},
      {0, 1, 'X', 0x07},
      {0, 2, 'q', 0x07},
      {0, 3, '@', 0x07},
      {0, 4, 'C', 0x07},
      {0, 5, 'L', 0x07},
      {0, 6, '@', 0x07},
      {0, 7, '@', 0x07},
      {0, 8, 'X', 0x07},
      {0, 9, '1', 0x07}}},
    {"PcboardAnsiStillWorks", "MIX.PCB", "\x1b[2;3H@X1Ea", {{1, 2, 'a', 0x1E}}},
    {"PcboardBySauceRecord",
     "MENU.ANS",
     pcboard_by_record("@X2Fok"),
     {{0, 0, 'o', 0x2F}, {0, 1, 'k', 0x2F}}},
    {"AvatarAttribute", "A.AVT", kAttr + "\x1e" + "AB", {{0, 0, 'A', 0x1E}, {0, 1, 'B', 0x1E}}},
    {"AvatarBlink", "B.AVT", kAttr + "\x1e" + kBlink + "C", {{0, 0, 'C', 0x9E}}},
    {"AvatarPlaceAndMoves",
     "M.AVT",
     kPlace + "\x05\x0a" + "X" + kUp + kRight + "Y" + kDown + kDown + kLeft + kLeft + "Z",
     {{4, 9, 'X', 0x07}, {3, 11, 'Y', 0x07}, {5, 10, 'Z', 0x07}}},
    {"AvatarClearToEndOfLineLeavesTheCursor",
     "K.AVT",
     "ABCDEF" + kPlace + "\x01\x03" + kClearToEnd + "G",
     {{0, 0, 'A', 0x07}, {0, 1, 'B', 0x07}, {0, 2, 'G', 0x07}}},
    {"AvatarRepeat",
     "R.AVT",
     kRepeat + "*" + "\x04" + "!",
     {{0, 0, '*', 0x07},
      {0, 1, '*', 0x07},
      {0, 2, '*', 0x07},
      {0, 3, '*', 0x07},
      {0, 4, '!', 0x07}}},
    {"AvatarClearPage", "L.AVT", "gone\r\ngone" + kClearPage + "c", {{0, 0, 'c', 0x03}}},
    {"AvatarAnsiStillWorks", "E.AVT", "\x1b[1;31m" + kRight + "a", {{0, 1, 'a', 0x0C}}},
    {"AvatarUnknownCommandIsText",
     "U.AVT",
     text_of({0x16, 0x41}),
     {{0, 0, '\x16', 0x07}, {0, 1, 'A', 0x07}}},
};

class TranslatedDrawing : public ::testing::TestWithParam<DrawnCase> {};

TEST_P(TranslatedDrawing, DrawsWhatTheCodesMeanAndNoCodeAsText) {
  TranslatedViewing viewing;
  const PageView page = viewing.draw(GetParam().name, GetParam().content);
  // Marks the cells the case lists, so the second pass can look at the others, where any part of a
  // code drawn as text would show up.
  std::vector<bool> placed(kScreenRows * kScreenCols, false);
  for (const PlacedCell& cell : GetParam().cells) {
    EXPECT_EQ(test::cell_at(page, cell.row, cell.col),
              (test::Cell{static_cast<std::uint8_t>(cell.ch), cell.attr}))
        << "at row " << cell.row << ", column " << cell.col;
    placed[cell.row * kScreenCols + cell.col] = true;
  }
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      if (placed[row * kScreenCols + col]) continue;
      // Only the character is compared, as the cases give no attribute for the blank cells.
      EXPECT_EQ(test::cell_at(page, row, col).ch, ' ') << "at row " << row << ", column " << col;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, TranslatedDrawing, ::testing::ValuesIn(kDrawnCases),
                         [](const ::testing::TestParamInfo<DrawnCase>& drawn) {
                           // The label becomes part of the test's name, so it must be unique in
                           // its table and hold only letters, digits and underscores.
                           return std::string(drawn.param.label);
                         });

// Reads the whole file `name` through `files`, in reads of the sizes given in turn (1 is a
// one-byte read, served from the read-ahead); the last read's error in `error`.
std::string read_whole(DosFiles& files, const std::string& name, std::vector<std::uint16_t> sizes,
                       DosError& error) {
  std::uint16_t handle = 0;
  error = files.open(name.c_str(), kReadAccess, handle);
  // A failed open leaves nothing to close; the caller gets empty text and the error.
  if (error != dos_error::kNone) return {};
  std::string out;
  // The largest count a 16-bit size can ask for, so one buffer serves any of the sizes.
  std::vector<std::uint8_t> buffer(65535);
  // The sizes are used in turn and then start over: {1, 2, 300} asks for 1, 2, 300, 1 and so on.
  // The list must not be empty, since the index is taken modulo its length.
  for (std::size_t k = 0;; ++k) {
    std::uint16_t got = 0;
    error = files.read(handle, buffer.data(), sizes[k % sizes.size()], got);
    // Only a read that brings no bytes ends the loop, with or without an error. Bytes that come
    // before a failure are therefore kept, and the error returned is that of this last read.
    if (got == 0) break;
    out.append(buffer.begin(), buffer.begin() + got);
  }
  files.close(handle);
  return out;
}

template <typename Reader>
std::string read_by(const std::string& content) {
  Reader reader;
  std::vector<std::uint8_t> ansi;
  reader.feed({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()}, ansi);
  // The content may stop in the middle of a code, so what finish() adds belongs to the expected
  // text as well.
  reader.finish(ansi);
  return {ansi.begin(), ansi.end()};
}

// A long screen whose codes fall across every boundary of the service's chunks.
std::string long_screen(const std::vector<std::string>& pieces) {
  std::string screen;
  // Whole pieces are added until 50,000 bytes are reached, so the last one may run past that. At
  // least one piece must hold text, or the loop would not end.
  for (std::size_t k = 0; screen.size() < 50'000; ++k) screen += pieces[k % pieces.size()];
  return screen;
}

struct StreamCase {
  const char* label;
  std::vector<std::uint16_t> sizes;
};

class TranslatedStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(TranslatedStream, LongScreensReadAsTheReadersMakeThemWhole) {
  // Whole codes are mixed with broken ones: "@X" and "7" join to @X7, which lacks its second digit
  // before the next @ comes.
  const std::string pcboard = long_screen({"@X1F", "text ", "@CLS@", "@X", "7", "@@X4E", "\r\n"});
  // The repeat with count 0xFF turns 3 bytes into 255 characters, so a small read cannot take all
  // that a code yields and the rest must wait for later reads. The lone 0x16 meets the 0x16 of the
  // attribute command when the list starts over.
  const std::string avatar = long_screen(
      {kAttr + "\x1f", "text", kRepeat + "#" + "\xff", kPlace + "\x02\x03", kBlink, "\x16"});
  MemoryDisk disk;
  disk.add_file("LONG.PCB", pcboard);
  disk.add_file("LONG.AVT", avatar);
  TranslatingFiles files(disk);
  DosError error = dos_error::kNone;
  EXPECT_EQ(read_whole(files, "LONG.PCB", GetParam().sizes, error),
            read_by<PcboardReader>(pcboard));
  EXPECT_EQ(error, dos_error::kNone);
  EXPECT_EQ(read_whole(files, "LONG.AVT", GetParam().sizes, error), read_by<AvatarReader>(avatar));
  EXPECT_EQ(error, dos_error::kNone);
  // Closing a file through the service must also close the one beneath it on the disk.
  EXPECT_EQ(disk.open_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(ReadSizes, TranslatedStream,
                         ::testing::Values(StreamCase{"OneByte", {1}}, StreamCase{"Large", {65535}},
                                           StreamCase{"Mixed", {1, 1, 3, 4096, 1, 777}}),
                         [](const ::testing::TestParamInfo<StreamCase>& stream) {
                           return std::string(stream.param.label);
                         });

struct PassedCase {
  const char* label;
  std::string name;
  std::string content;
};

// Files the service must pass through as they are: nothing names them PCBoard or Avatar, or
// a signature, which decides first, names another format.
class PassedThrough : public ::testing::TestWithParam<PassedCase> {};

TEST_P(PassedThrough, ReadsByteForByte) {
  MemoryDisk disk;
  disk.add_file(GetParam().name, GetParam().content);
  TranslatingFiles files(disk);
  DosError error = dos_error::kNone;
  // The small first reads take the opening bytes apart, so any byte lost or repeated after the
  // service has looked at the file's start would show.
  EXPECT_EQ(read_whole(files, GetParam().name, {1, 2, 300}, error), GetParam().content);
  EXPECT_EQ(error, dos_error::kNone);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, PassedThrough,
    ::testing::Values(PassedCase{"Ansi", "LOGO.ANS", "@X1F is shown as it is \x16\x01\x1e"},
                      PassedCase{"NoExtension", "README", "@CLS@"},
                      PassedCase{"TundraNamedPcb", "ODD.PCB", "\x18TUNDRA24\x01@X1F and more"},
                      PassedCase{"TundraNamedAvt", "ODD.AVT", "\x18TUNDRA24\x01\x16\x01\x1e"}),
    [](const ::testing::TestParamInfo<PassedCase>& passed) {
      return std::string(passed.param.label);
    });

// The inner service still ends the file at its first Ctrl-Z; a read that fails after some bytes
// gives their text first, then the failure.
TEST(TranslatingFiles, EndsWhereTheInnerServiceEndsTheFile) {
  MemoryDisk disk;
  // The 0x1A ends the file after "ab", so the expected text is made from the part before it, and
  // "cd" must not appear.
  disk.add_file("CUT.PCB", "@X1Fab\x1a@X4Ecd");
  // The read fails after 5 bytes: 0x19, x, 0x03, t and a. The repeat becomes xxx, which gives
  // "xxxta" before the fault is reported.
  disk.add(DescribedEntry{"FAIL.AVT", 0, kRepeat + "x\x03" + "tail", 5, dos_error::kReadFault});
  TranslatingFiles files(disk);
  DosError error = dos_error::kNone;
  EXPECT_EQ(read_whole(files, "CUT.PCB", {1}, error), read_by<PcboardReader>("@X1Fab"));
  EXPECT_EQ(error, dos_error::kNone);
  EXPECT_EQ(read_whole(files, "FAIL.AVT", {1, 100}, error), "xxxta");
  EXPECT_EQ(error, dos_error::kReadFault);
}

TEST(TranslatingFiles, PassesTheInnerServicesAnswersOn) {
  MemoryDisk disk;
  disk.add_file("MENU.PCB", pcboard_by_record("@X1F"));
  TranslatingFiles files(disk);
  std::uint16_t handle = 0;
  EXPECT_EQ(files.open("NONE.PCB", kReadAccess, handle), dos_error::kFileNotFound);
  // Opened in lower case, the file still reports the name under which the disk holds it.
  ASSERT_EQ(files.open("menu.pcb", kReadAccess, handle), dos_error::kNone);
  EXPECT_EQ(files.name_of(handle), "MENU.PCB");
  // An assertion that stops the test, because the next line reads through the pointer.
  ASSERT_NE(files.sauce_of(handle), nullptr);
  EXPECT_EQ(files.sauce_of(handle)->record.file_type, 4);
  // One open file for the caller is one open file on the disk, even though the service had to look
  // inside it to choose a reader.
  EXPECT_EQ(disk.open_count(), 1);
  EXPECT_EQ(files.close(handle), dos_error::kNone);
  EXPECT_EQ(disk.open_count(), 0);
  // The search goes through to the disk as well, and its result is read from the transfer area
  // afterwards.
  EXPECT_EQ(files.find_first("*.*", 0), dos_error::kNone);
  EXPECT_EQ(std::string(files.transfer_area().name.data()), "MENU.PCB");
}

}  // namespace
}  // namespace kib
