// SPDX-License-Identifier: MIT
// kibrender's cap on a file's input (--max-bytes): a file with more is drawn as far as the
// cap, named on standard error and counted as a failure, in every mode that draws; one that
// ends at the cap is drawn whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/pack_writer.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

ToolRun run(const std::string& arguments) {
  const fs::path err_path =
      fs::temp_directory_path() / ("kibrender-cap-err-" + std::to_string(getpid()));
  const std::string command =
      std::string(KIBRENDER_PATH) + " " + arguments + " 2>" + err_path.string();
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun result{-1, {}, {}};
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    result.out.append(buffer, n);
  }
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream err(err_path, std::ios::binary);
  result.err.assign(std::istreambuf_iterator<char>(err), {});
  fs::remove(err_path);
  return result;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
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

class CappedInput : public testing::Test {
 protected:
  CappedInput() : dir_(fs::temp_directory_path() / ("kibrender-cap-" + std::to_string(getpid()))) {
    fs::create_directories(dir_);
  }
  ~CappedInput() override { fs::remove_all(dir_); }

  std::string file(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / name, std::ios::binary) << content;
    return (dir_ / name).string();
  }

  fs::path dir_;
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
  const ToolRun capped = run(mode + " --max-bytes 1000 " + whole);
  EXPECT_EQ(capped.status, 1);
  EXPECT_EQ(capped.err, stopped_line(whole, 1000));
  const ToolRun cut = run(mode + " " + first_part);
  ASSERT_EQ(cut.status, 0) << cut.err;
  EXPECT_TRUE(capped.out == cut.out) << "drawn as the first 1000 bytes are";
  EXPECT_TRUE(run(mode + " --max-bytes 0001000 " + whole).out == cut.out) << "decimal, not octal";

  const ToolRun at_the_cap = run(mode + " --max-bytes 3000 " + whole);
  EXPECT_EQ(at_the_cap.status, 0);
  EXPECT_TRUE(at_the_cap.err.empty()) << at_the_cap.err;
  const ToolRun uncapped = run(mode + " " + whole);
  EXPECT_TRUE(at_the_cap.out == uncapped.out);
  const ToolRun unlimited = run(mode + " --max-bytes 0 " + whole);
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
  const ToolRun r = run("--state --max-bytes 4096 " + pack + "/zeros.ans");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, stopped_line(pack + "/zeros.ans", 4096));
}

// --outdir: the file stopped at the cap is a failure with no picture; the others are written.
TEST_F(CappedInput, OutdirWritesNoPictureOfAFileStoppedAtTheCap) {
  const std::string small = file("small.ans", rows_of_art(500));
  const std::string large = file("large.ans", rows_of_art(5000));
  const fs::path out = dir_ / "out";
  const ToolRun r =
      run("--utf8 --max-bytes 1000 --outdir " + out.string() + " " + small + " " + large);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(stopped_line(large, 1000)), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(out / "small.ans.txt"));
  EXPECT_FALSE(fs::exists(out / "large.ans.txt"));
  EXPECT_EQ(read_file(out / "small.ans.txt"), run("--utf8 " + small).out);
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

}  // namespace
