// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/pack_writer.h"
#include "support/program_run.h"
#include "support/sauce_bytes.h"

namespace {

namespace fs = std::filesystem;

using kib::test::ProgramRun;

// Runs kibrender with `arguments` and `redirect`, a shell redirection of its standard output.
ProgramRun run(const std::string& arguments, const std::string& redirect = "") {
  // The arguments reach the program through a shell, so a caller must put single quotes around a
  // path that holds spaces or characters such as a semicolon.
  return kib::test::run_program(KIBRENDER_PATH, arguments, redirect);
}

// The first `count` characters of row `row` of an 80-column BIN image.
std::string row_chars(const std::string& bin, std::size_t row, std::size_t count) {
  std::string text;
  // A cell is two bytes, character then attribute, so an 80-column row takes 160 bytes; row 3,
  // column 1 is at 3 * 160 + 2 = 482. Nothing is bounds-checked here, so callers first assert the
  // size of the output.
  for (std::size_t c = 0; c < count; ++c) text.push_back(bin[row * 160 + c * 2]);
  return text;
}

// Gives the tests a folder, dir_, and file(), which puts contents under a name in it and returns
// the path to hand to the program.
class Kibrender : public kib::test::TestFolder {
 protected:
  Kibrender() : TestFolder("kibrender") {}
};

// Exit code 2 is for a command line that can't be used: no arguments, a mode with no file after
// it, or an option that doesn't exist. Asking for help counts as success.
TEST_F(Kibrender, UsageAndHelp) {
  EXPECT_EQ(run("").status, 2);
  EXPECT_EQ(run("--bin").status, 2);
  EXPECT_EQ(run("--gif x").status, 2);
  const ProgramRun help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--bin"), std::string::npos);
  EXPECT_NE(help.out.find("--sauce"), std::string::npos);
  EXPECT_EQ(run("--sauce").status, 2);
}

TEST_F(Kibrender, TheTrailerIsNotDrawnAndICEColoursLeaveThePageAsItIs) {
  kib::test::SauceFields ice;
  ice.flags = 0x01;
  // Blink sets bit 7 of the attribute, background 7 gives 0x70 and foreground 7 gives 0x07, which
  // together make the 0xF7 expected below.
  const std::string art = "\x1b[0;5;47mX";
  const ProgramRun plain = run("--bin " + file("plain.ans", art));
  const ProgramRun trailed =
      run("--bin " + file("ice.ans", art + "\x1a" + kib::test::sauce_record(ice)));
  EXPECT_EQ(trailed.status, 0);
  EXPECT_EQ(trailed.out, plain.out);
  // 25 rows of 80 cells at 2 bytes a cell. The size is asserted before the start is compared: X in
  // 0xF7, then an untouched cell, a space in 0x07.
  ASSERT_EQ(trailed.out.size(), 4000u);
  EXPECT_EQ(trailed.out.substr(0, 4), "X\xf7 \x07");
}

// An IDF header of bounds 0, 0, x2, 0: a picture x2 + 1 columns wide.
std::string idf_of_width(std::uint16_t columns) {
  // The header stores the last column, not the count, low byte first: 1200 columns give 1199 =
  // 0x04AF, written as AF 04. A count of 0 would wrap to 65535.
  const std::uint16_t x2 = static_cast<std::uint16_t>(columns - 1);
  // The literal is split after \x04 because a hex escape takes in every hex digit that follows, so
  // the 1 of the version would become part of it. The four zero bytes are the left and top bounds.
  std::string header = std::string(
                           "\x04"
                           "1.4",
                           4) +
                       std::string(4, '\0');
  header += static_cast<char>(x2 & 0xFF);
  header += static_cast<char>(x2 >> 8);
  // Two zero bytes end the header with a bottom bound of 0, one row; a single cell of data
  // follows, however wide the header says the picture is.
  return header + std::string(2, '\0') + "A\x07";
}

// An XBin header of `columns` by one row, no palette, font or compression, then one cell.
std::string xbin_of_width(std::uint16_t columns) {
  std::string header("XBIN\x1a", 5);
  // Low byte first: 1001 columns = 0x03E9 are written as E9 03.
  header += static_cast<char>(columns & 0xFF);
  header += static_cast<char>(columns >> 8);
  // One row, a font height of 16 and a flags byte of 0. The explicit length of 4 is needed because
  // the literal holds zero bytes, at which the constructor would otherwise stop.
  return header + std::string("\x01\0\x10\0", 4) + "A\x07";
}

// A TundraDraw picture whose SAUCE record gives its columns.
std::string tundra_of_width(std::uint16_t columns) {
  kib::test::SauceFields fields;
  fields.file_type = 8;
  // The first value is the width. The data ahead of the record carries no width of its own, so the
  // test for the cut depends on this field being read.
  fields.tinfo = {columns, 1, 0, 0};
  return "\x18TUNDRA24"
         "A\x1a" +
         kib::test::sauce_record(fields);
}

// A binary picture wider than the widest page is drawn at 1000 columns, and kibrender says so
// on standard error, naming the file, in every mode that draws; the exit code stays 0.
TEST_F(Kibrender, APictureWiderThanTheWidestPageIsNamedAsCut) {
  const std::string wide_idf = file("wide.idf", idf_of_width(1200));
  const std::string wide_tundra = file("wide.tnd", tundra_of_width(1500));
  // 1001 is the narrowest width that is cut and 1000, below, the widest that fits, so the two pin
  // both sides of the limit.
  const std::string wide_xbin = file("wide.xb", xbin_of_width(1001));
  const std::string fitting = file("fits.idf", idf_of_width(1000));
  const std::string note = ": the picture is cut to its first 1000 columns\n";
  const std::string out = (dir_ / "out").string();
  // The elements are spelled as std::string because a braced list in a range-for needs one common
  // type, and the last element is already a std::string.
  for (const std::string& mode :
       {std::string("--bin"), std::string("--utf8"), "--utf8 --outdir " + out}) {
    // All four files go in one run, so a note has to name the right file. The assertions look at
    // standard error, and the cells that --bin writes are sent to /dev/null.
    const ProgramRun cut =
        run(mode + " " + fitting + " " + wide_idf + " " + wide_tundra + " " + wide_xbin,
            mode == "--bin" ? "> /dev/null" : "");
    EXPECT_EQ(cut.status, 0) << mode << ": " << cut.err;
    EXPECT_NE(cut.err.find("kibrender: " + wide_idf + note), std::string::npos)
        << mode << ": " << cut.err;
    EXPECT_NE(cut.err.find("kibrender: " + wide_tundra + note), std::string::npos)
        << mode << ": " << cut.err;
    EXPECT_NE(cut.err.find("kibrender: " + wide_xbin + note), std::string::npos)
        << mode << ": " << cut.err;
    // The path of the picture that fits must not turn up in any message, not just in the note
    // about the cut.
    EXPECT_EQ(cut.err.find(fitting), std::string::npos) << mode << ": " << cut.err;
  }
}

// Each object names the format the file is read as: by its signature, its record, its own
// name's extension (a pack entry's too), else ANSI.
TEST_F(Kibrender, SauceNamesTheFormatOfEachFile) {
  // Data type 5 marks the file as BIN whatever its file type; file type 5 with the default data
  // type marks it as Avatar. Both records go on files named .ans, to show that the record outranks
  // the extension.
  kib::test::SauceFields binary_text;
  binary_text.data_type = 5;
  kib::test::SauceFields avatar;
  avatar.file_type = 5;
  const std::string pack = (dir_ / "mixed.zip").string();
  kib::test::write_pack(pack, kib::test::PackFormat::kZip,
                        {{"group/menu.pcb", "@X1Fmenu", false, false}});
  // The cases set the sources against each other: an XBIN signature wins over the name logo.ans,
  // while logo.xb has no signature and falls back on its extension. Extensions match in either
  // case (.PCB, .Bin). The @X1F in plain.txt isn't enough to make it PCBoard, so it stays ANSI.
  const struct {
    std::string path;
    const char* format;
  } cases[] = {
      {file("menu.PCB", "@X1Fmenu"), "PCBoard"},
      {file("screen.avt", "\x16\x01\x1e"), "Avatar"},
      {file("screen.ans", "text\x1a" + kib::test::sauce_record(avatar)), "Avatar"},
      {file("cells.ans", "AB\x1a" + kib::test::sauce_record(binary_text)), "BIN"},
      {file("cells.Bin", "AB"), "BIN"},
      {file("logo.xb", "no signature"), "XBin"},
      {file("logo.ans", std::string("XBIN\x1a\x50\0\x01\0\x10\0", 11)), "XBin"},
      {file("tundra.ans", "\x18TUNDRA24" + std::string(8, '\0')), "TundraDraw"},
      {file("plain.txt", "@X1F"), "ANSI"},
      {pack + "/group/menu.pcb", "PCBoard"},
  };
  std::string arguments = "--sauce";
  for (const auto& c : cases) arguments += " '" + c.path + "'";
  const ProgramRun run_all = run(arguments);
  EXPECT_EQ(run_all.status, 0) << run_all.err;
  // The output holds one line per argument in the order given, so this offset moves through it in
  // step with the cases.
  std::size_t at = 0;
  for (const auto& c : cases) {
    const std::size_t end = run_all.out.find('\n', at);
    // Stops the test when lines run out; going on would set the next offset from npos + 1, which
    // is 0, and start over at the first line.
    ASSERT_NE(end, std::string::npos) << c.path;
    const std::string line = run_all.out.substr(at, end - at);
    // rfind with position 0 can match at the start alone, so it works as a starts-with check. The
    // closing quote and comma in the prefix keep a longer format name from passing.
    EXPECT_EQ(line.rfind("{\"file\": \"" + c.path + "\", \"format\": \"" + c.format + "\", ", 0),
              0u)
        << line;
    at = end + 1;
  }
}

TEST_F(Kibrender, SauceLinesAndTheExitCode) {
  const std::string art = file("art.ans", "A\x1a" + kib::test::sauce_record({}));
  const ProgramRun found = run("--sauce " + art);
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out.rfind(
                "{\"file\": \"" + art + "\", \"format\": \"ANSI\", \"title\": \"Title\", ", 0),
            0u)
      << found.out;
  // A missing file still gets its line, with an error in place of the fields, so the lines stay
  // matched to the arguments while the exit code turns to 1.
  const ProgramRun missing = run("--sauce " + art + " " + (dir_ / "missing.ans").string());
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(std::count(missing.out.begin(), missing.out.end(), '\n'), 2);
  EXPECT_NE(missing.out.find("\"error\": "), std::string::npos);
}

// The blank page keeps the output its full size: a caller that reads 4000 bytes for a file gets
// them even on failure, and must look at the exit code to tell. The other modes must give the same
// message and code.
TEST_F(Kibrender, AFileThatCannotBeOpenedIsABlankPageAndAFailure) {
  const ProgramRun r = run("--bin " + (dir_ / "missing.ans").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "kibrender: " + (dir_ / "missing.ans").string() + ": No such file or directory\n");
  ASSERT_EQ(r.out.size(), 4000u);
  for (std::size_t i = 0; i < r.out.size(); i += 2) {
    ASSERT_EQ(r.out[i], ' ');
    ASSERT_EQ(r.out[i + 1], '\x07');
  }
  for (const std::string mode : {"--state", "--utf8", "--png"}) {
    const ProgramRun other = run(mode + " " + (dir_ / "missing.ans").string());
    EXPECT_EQ(other.status, 1) << mode;
    EXPECT_EQ(other.err, r.err) << mode;
  }
}

TEST_F(Kibrender, EachFileNotDrawnIsNamedOnceAndTheRestAreDrawn) {
  const std::string fifo = (dir_ / "pipe.ans").string();
  // Opening a FIFO that has no writer normally blocks, so a program that simply opened it for
  // reading would hang here instead of reporting it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The name holds an escape sequence that sets a terminal's title. The message must show its
  // control characters as the text \e and \x07, so that printing the error can't drive the
  // terminal.
  const std::string hostile = (dir_ / "\x1b]0;owned\x07.ans").string();
  const std::string art = file("art.ans", "\x1b[1;31mok");
  const ProgramRun r = run("--state " + fifo + " " + dir_.string() + " '" + hostile + "' " + art);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "kibrender: " + fifo + ": not a regular file\nkibrender: " + dir_.string() +
                       ": not a regular file\nkibrender: " + dir_.string() +
                       "/\\e]0;owned\\x07.ans: No such file or directory\n");
  // The state is that of the last file, whose two letters leave the cursor in column 2; the three
  // failures before it didn't stop the drawing.
  EXPECT_EQ(r.out.substr(0, 11), "row=0 col=2");
}

// Needs a file system that tells upper from lower case. The DOS-style matching that entries of a
// pack get must not apply to files on disk, so the differently cased name fails and leaves the
// cursor at 0, 0.
TEST_F(Kibrender, APathIsOpenedAsItIsNeverByADosName) {
  file("Shown.ans", "shown");
  const ProgramRun r = run("--state " + (dir_ / "SHOWN.ANS").string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.substr(0, 11), "row=0 col=0");
}

TEST_F(Kibrender, AFailedWriteIsAFailure) {
  const std::string art = file("art.ans", "ok");
  for (const std::string mode : {"--bin", "--state"}) {
    // Writes to /dev/full fail as on a full disk, and >&- starts the program with standard output
    // closed.
    for (const std::string redirect : {">/dev/full", ">&-"}) {
      const ProgramRun r = run(mode + " " + art, redirect);
      EXPECT_EQ(r.status, 1) << mode << redirect;
      EXPECT_EQ(r.err.rfind("kibrender: cannot write the picture: ", 0), 0u) << r.err;
      // One newline means the failure is reported once, not once per write.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
  // The same file with a working output succeeds, so the failures above come from the write and
  // not from the picture.
  EXPECT_EQ(run("--bin " + art).status, 0);
}

TEST_F(Kibrender, BinHoldsTheStoredRowsOldestFirstThenThePage) {
  std::string art;
  // 27 line ends put the cursor on the 28th row, and a page of 25 rows has then scrolled 28 - 25 =
  // 3 rows into the store. The page holds row4 to row27 and an empty last row.
  for (int i = 1; i <= 27; ++i) art += "row" + std::to_string(i) + "\r\n";
  const ProgramRun r = run("--bin " + file("long.ans", art));
  ASSERT_EQ(r.out.size(), 3 * 160 + 4000u);
  // The trailing space matters: it tells row1 from row10 to row19.
  EXPECT_EQ(row_chars(r.out, 0, 5), "row1 ");
  EXPECT_EQ(r.out[1], '\x07');
  EXPECT_EQ(row_chars(r.out, 1, 5), "row2 ");
  EXPECT_EQ(row_chars(r.out, 2, 5), "row3 ");
  EXPECT_EQ(row_chars(r.out, 3, 5), "row4 ");  // the page's row 0
  EXPECT_EQ(row_chars(r.out, 3 + 23, 5), "row27");
}

TEST_F(Kibrender, BinHoldsAtMostTheRowsTheStoreKeeps) {
  std::string art;
  // 524 lines scroll 524 + 1 - 25 = 500 rows off the page, more than the store takes.
  for (int i = 1; i <= 24 + 500; ++i) art += "row" + std::to_string(i) + "\r\n";
  const ProgramRun r = run("--bin " + file("longer.ans", art));
  ASSERT_EQ(r.out.size(), 409 * 160 + 4000u);
  EXPECT_EQ(row_chars(r.out, 0, 5), "row1 ");
  // The store keeps the first 409 rows and drops those that come after it is full, so rows 410 to
  // 500 are missing and row409 is followed directly by the page, which starts at row501.
  EXPECT_EQ(row_chars(r.out, 408, 6), "row409");
  EXPECT_EQ(row_chars(r.out, 409, 6), "row501");  // the page's row 0
}

// A wide file's BIN is as wide as its page: its stored rows, then the page, 2W bytes a row;
// --columns sets every file's width.
TEST_F(Kibrender, BinOfAWidePageHasRowsOfItsWidth) {
  struct Case {
    const char* arguments;
    std::size_t columns;
  };
  std::string art;
  for (int i = 1; i <= 27; ++i) art += "row" + std::to_string(i) + "\r\n";
  // A SAUCE record is 128 bytes and is built by hand here; the fields not set below stay filled
  // with spaces, not zeros.
  std::string record(128, ' ');
  record.replace(0, 7, "SAUCE00");
  record[94] = 1;  // character data
  record[95] = 1;  // ANSI
  // Bytes 96 and 97 are the width, low byte first: 160 columns.
  record[96] = static_cast<char>(160);
  record[97] = 0;
  const std::string path = file("wide.ans", art + "\x1a" + record);
  // With no option the record's 160 applies; --columns overrides it both downwards and upwards.
  for (const Case c : {Case{"", 160}, Case{"--columns 80", 80}, Case{"--columns 1000", 1000}}) {
    const ProgramRun r = run(std::string("--bin ") + c.arguments + " " + path);
    // Three stored rows and 25 page rows, whatever the width: 28 * 2 * 160 = 8960 bytes for the
    // first case.
    ASSERT_EQ(r.out.size(), (3 + 25) * 2 * c.columns) << c.arguments;
    // Rows 0 to 2 come from the store and row 3 is the page's first, so a store laid out at a
    // different width from the page would show up here.
    for (std::size_t row = 0; row < 4; ++row) {
      const std::string name = "row" + std::to_string(row + 1);
      const std::string cells = {name[0], 7, name[1], 7, name[2], 7, name[3], 7};
      EXPECT_EQ(r.out.substr(row * 2 * c.columns, cells.size()), cells)
          << c.arguments << " row " << row;
    }
  }
}

// Each file starts in the normal colours; the saved cursor carries over.
TEST_F(Kibrender, StateDescribesTheLastFileWithTheSavedCursorCarriedOver) {
  // Leaves other colours set and saves the cursor at row 3, column 4, which count from 1; the
  // state line counts from 0 and so shows 2 and 3.
  const std::string first = file("first.ans", "\x1b[0;1;31;44m\x1b[3;4H\x1b[s");
  const std::string second = file("second.ans", "\x1b[5mab");
  // The missing file in the middle makes the exit code 1 but must not clear the saved cursor. The
  // attribute is 135 = 128 for blink + 7, with nothing left of the first file's colours.
  const ProgramRun r = run("--state " + first + " " + (dir_ / "missing").string() + " " + second);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "row=0 col=2 attr=135 pos=65535 used=0 fore=7 back=0 bright=0 blink=128 "
            "saved_row=2 saved_col=3 fg_rgb=- bg_rgb=-\n");
}

// An entry of a pack, by its path in the pack or by its DOS name, draws as the same bytes do
// from disk; the pack is found however deep the entry lies.
TEST_F(Kibrender, DrawsAPacksEntryNamedAfterThePack) {
  std::string art;
  // 30 lines scroll 6 rows into the store, so the comparison covers stored rows and changing
  // colours as well as the page.
  for (int i = 1; i <= 30; ++i)
    art += "\x1b[3" + std::to_string(i % 8) + "mrow" + std::to_string(i) + "\r\n";
  const std::string plain = run("--bin " + file("plain.ans", art)).out;
  const std::string pack = (dir_ / "art pack.zip").string();
  kib::test::write_pack(
      pack, kib::test::PackFormat::kZip,
      {{"group/1996/the logo.ans", art, false, false}, {"other.ans", "other", false, false}});
  // The DOS name drops the space, keeps six letters and adds ~1; it matches in either case and
  // without the folders the entry lies in.
  for (const std::string entry : {"group/1996/the logo.ans", "THELOG~1.ANS", "thelog~1.ans"}) {
    const ProgramRun r = run("--bin '" + pack + "/" + entry + "'");
    EXPECT_EQ(r.status, 0) << entry;
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print thousands of bytes of cells.
    EXPECT_TRUE(r.out == plain) << entry;
  }
  const std::string blank = run("--bin " + (dir_ / "missing.ans").string()).out;
  // A folder in the pack, a name the pack lacks, and a path that goes through an ordinary file on
  // disk all give the same blank page as a missing file.
  for (const std::string entry : {"group/1996", "no such entry", "plain.ans/x"}) {
    const std::string where = entry == "plain.ans/x" ? (dir_ / entry).string() : pack + "/" + entry;
    EXPECT_TRUE(run("--bin '" + where + "'").out == blank) << entry;
  }
}

TEST_F(Kibrender, AnEntryNotDrawnIsNamedWithWhatIsKnownOfItsPack) {
  const std::string pack = (dir_ / "art.zip").string();
  kib::test::write_pack(pack, kib::test::PackFormat::kZip, {{"one.ans", "one", false, false}});
  const std::string plain = file("plain.ans", "plain");
  // Just the four-byte signature of a ZIP, enough to look like a pack but with no entry behind it.
  const std::string empty = file("empty.zip", std::string("PK\x03\x04", 4));
  const struct {
    std::string argument;
    std::string why;
  } cases[] = {
      {pack + "/two.ans", "no such entry in the pack"},
      {plain + "/x", "not a pack, so it holds no entries"},
      {(dir_ / "nowhere" / "x.ans").string(), "No such file or directory"},
  };
  for (const auto& c : cases) {
    const ProgramRun r = run("--bin '" + c.argument + "'");
    EXPECT_EQ(r.status, 1) << c.argument;
    EXPECT_EQ(r.err, "kibrender: " + c.argument + ": " + c.why + "\n");
  }
  const ProgramRun broken = run("--bin '" + empty + "/x'");
  EXPECT_EQ(broken.status, 1);
  // Opening a path below a regular file fails with this system message, which would mislead about
  // a pack; the exact wording given instead is left open.
  EXPECT_EQ(broken.err.find("Not a directory"), std::string::npos) << broken.err;
}

// A compressed file with no entry that can be read is named as a damaged pack, whether it is
// drawn itself or an entry of it is asked for.
TEST_F(Kibrender, ADamagedPackIsNamedAndAFailure) {
  const std::string pack = (dir_ / "art.tar.xz").string();
  kib::test::write_pack(pack, kib::test::PackFormat::kTarXz, {{"one.ans", "one", false, false}});
  // Cuts into the footer that ends an .xz stream, so the file still starts as a compressed pack
  // but its end is broken.
  fs::resize_file(pack, fs::file_size(pack) - 4);
  for (const std::string& place : {pack, pack + "/one.ans"}) {
    const ProgramRun r = run("--state '" + place + "'");
    EXPECT_EQ(r.status, 1) << place;
    EXPECT_EQ(r.err, "kibrender: " + place + ": is a damaged pack: no entry in it can be read\n");
  }
}

// --sauce names a file it cannot read with the reason the drawing modes give on stderr.
TEST_F(Kibrender, SauceOnWhatCannotBeReadIsAnErrorWithTheDrawingModesReason) {
  const std::string pack = (dir_ / "locked.zip").string();
  kib::test::PackMember locked{"locked.ans", "A\x1a" + kib::test::sauce_record({})};
  locked.encrypted = true;
  kib::test::write_pack(pack, kib::test::PackFormat::kZip, {locked});
  const std::string fifo = (dir_ / "pipe.ans").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // An encrypted entry, a FIFO, a folder, a device and a missing file: five ways to be unreadable,
  // each of which must fail alike in both modes.
  for (const std::string& place : {pack + "/locked.ans", fifo, dir_.string(),
                                   std::string("/dev/null"), (dir_ / "missing.ans").string()}) {
    const ProgramRun drawn = run("--state '" + place + "'");
    ASSERT_EQ(drawn.status, 1) << place;
    const std::string prefix = "kibrender: " + place + ": ";
    ASSERT_EQ(drawn.err.rfind(prefix, 0), 0u) << drawn.err;
    // Takes the reason out from between the prefix and the final newline. The prefix is asserted
    // first because substr would otherwise cut at the wrong place.
    const std::string why = drawn.err.substr(prefix.size(), drawn.err.size() - prefix.size() - 1);
    const ProgramRun sauce = run("--sauce '" + place + "'");
    EXPECT_EQ(sauce.status, 1) << place;
    // The reason and path are pasted in unescaped, so this holds as long as neither has a quote, a
    // backslash or a control character.
    EXPECT_EQ(sauce.out, "{\"file\": \"" + place + "\", \"error\": \"" + why + "\"}\n");
  }
}

// Neither cipher of an encrypted ZIP entry is tried without a passphrase, and none is given:
// the entry is refused, whichever output was asked, and the program ends as after any entry
// that cannot be read.
TEST_F(Kibrender, EntriesEncryptedWithEitherCipherAreRefusedForWantOfAPassphrase) {
  const std::string png = (dir_ / "out.png").string();
  for (const bool aes : {false, true}) {
    const std::string pack = (dir_ / (aes ? "aes.zip" : "zipcrypt.zip")).string();
    kib::test::PackMember locked{"locked.ans", "locked"};
    locked.encrypted = true;
    locked.aes = aes;
    kib::test::write_pack(pack, kib::test::PackFormat::kZip, {locked});
    for (const std::string& output : {std::string("--state"), "--png -o '" + png + "'"}) {
      const ProgramRun drawn = run(output + " '" + pack + "/locked.ans'");
      EXPECT_EQ(drawn.status, 1) << pack << " " << output;
      // The message is the same for both ciphers and for both outputs, and being the whole of
      // standard error it also shows that no passphrase prompt is written there.
      EXPECT_EQ(drawn.err, "kibrender: " + pack + "/locked.ans: cannot be read to its end\n");
    }
  }
}

}  // namespace
