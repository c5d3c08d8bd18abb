// SPDX-License-Identifier: MIT
// Running the built programs from tests, and the folder of files a test hands them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kib::test {

struct ProgramRun {
  int status;  // the exit status, or -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

// Runs `program` with `arguments`, words for the shell, and `redirect`, a shell redirection of
// its standard output, in place of the pipe the output is read from. Standard input is
// /dev/null.
ProgramRun run_program(const std::string& program, const std::string& arguments,
                       const std::string& redirect = "");

// The whole of the file's bytes; empty when it cannot be read.
std::string file_bytes(const std::filesystem::path& path);

// A test with a folder of its own under the temporary directory, named from `prefix` and the
// process, removed with the test.
class TestFolder : public testing::Test {
 protected:
  explicit TestFolder(const std::string& prefix);
  ~TestFolder() override;

  // Writes `content` to `name` in the folder and returns the file's path.
  std::string file(const std::string& name, const std::string& content);

  std::filesystem::path dir_;
};

}  // namespace kib::test
