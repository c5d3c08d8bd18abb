// SPDX-License-Identifier: MIT
// kibrender's cap on a file's input (--max-bytes): a file with more is drawn as far as the
// cap, named on standard error and counted as a failure, in every mode that draws; one that
// ends at the cap is drawn whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/pack_writer.h"
#include "support/program_run.h"

namespace {

namespace fs = std::filesystem;

using kib::test::ProgramRun;

// Runs kibrender with `arguments` and `redirect`, a shell redirection of its standard output.
ProgramRun run(const std::string& arguments, const std::string& redirect = "") {
  return kib::test::run_program(KIBRENDER_PATH, arguments, redirect);
}

// Rows of colour: any cut of it leaves a picture of its own.
std::string rows_of_art(std::size_t bytes) {
  std::string art;
  for (int row = 0; art.size() < bytes; ++row) {
    art += "\x1b[" + std::to_string(31 + row % 7) + "mrow " + std::to_string(row) + "\r\n";
  }
  art.resize(bytes);
  return art;
}

class CappedInput : public kib::test::TestFolder {
 protected:
  CappedInput() : TestFolder("kibrender-cap") {}
};

std::string stopped_line(const std::string& name, std::size_t cap) {
  return "kibrender: " + name + ": stopped after its first " + std::to_string(cap) +
         " bytes (--max-bytes)\n";
}

struct DrawingMode {
  const char* label;
  const char* option;
};

class CapInEveryMode : public CappedInput, public testing::WithParamInterface<DrawingMode> {};

TEST_P(CapInEveryMode, StopsAtTheCapAsIfTheFileEndedThereAndFails) {
  const std::string mode = GetParam().option;
  const std::string art = rows_of_art(3000);
  const std::string whole = file("whole.ans", art);
  const std::string first_part = file("first.ans", art.substr(0, 1000));
  const ProgramRun capped = run(mode + " --max-bytes 1000 " + whole);
  EXPECT_EQ(capped.status, 1);
  EXPECT_EQ(capped.err, stopped_line(whole, 1000));
  const ProgramRun cut = run(mode + " " + first_part);
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_TRUE(capped.out == cut.out) << "drawn as the first 1000 bytes are";
  EXPECT_TRUE(run(mode + " --max-bytes 0001000 " + whole).out == cut.out) << "decimal, not octal";

  const ProgramRun at_the_cap = run(mode + " --max-bytes 3000 " + whole);
  EXPECT_EQ(at_the_cap.status, 0);
  EXPECT_TRUE(at_the_cap.err.empty()) << at_the_cap.err;
  const ProgramRun uncapped = run(mode + " " + whole);
  EXPECT_TRUE(at_the_cap.out == uncapped.out);
  const ProgramRun unlimited = run(mode + " --max-bytes 0 " + whole);
  EXPECT_EQ(unlimited.status, 0);
  EXPECT_TRUE(unlimited.out == uncapped.out);
  EXPECT_FALSE(uncapped.out == cut.out) << "the art's end shows";
}

INSTANTIATE_TEST_SUITE_P(Modes, CapInEveryMode,
                         testing::Values(DrawingMode{"Bin", "--bin"},
                                         DrawingMode{"State", "--state"},
                                         DrawingMode{"Utf8", "--utf8"}),
                         [](const testing::TestParamInfo<DrawingMode>& case_info) {
                           return std::string(case_info.param.label);
                         });

// A pack entry that inflates far past the cap, as a bomb does, ends at the cap.
TEST_F(CappedInput, APackEntryThatInflatesPastTheCapIsStoppedAndNamed) {
  const std::string pack = (dir_ / "bomb.tgz").string();
  kib::test::write_pack(pack, kib::test::PackFormat::kTarGz,
                        {{"zeros.ans", std::string(8 << 20, 'A'), false, false}});
  ASSERT_LT(fs::file_size(pack), 64u << 10);
  const ProgramRun r = run("--state --max-bytes 4096 " + pack + "/zeros.ans");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, stopped_line(pack + "/zeros.ans", 4096));
}

// --outdir: the file stopped at the cap is a failure with no picture; the others are written.
TEST_F(CappedInput, OutdirWritesNoPictureOfAFileStoppedAtTheCap) {
  const std::string small = file("small.ans", rows_of_art(500));
  const std::string large = file("large.ans", rows_of_art(5000));
  const fs::path out = dir_ / "out";
  const ProgramRun r =
      run("--utf8 --max-bytes 1000 --outdir " + out.string() + " " + small + " " + large);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(stopped_line(large, 1000)), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(out / "small.ans.txt"));
  EXPECT_FALSE(fs::exists(out / "large.ans.txt"));
  EXPECT_EQ(kib::test::file_bytes(out / "small.ans.txt"), run("--utf8 " + small).out);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

}  // namespace
