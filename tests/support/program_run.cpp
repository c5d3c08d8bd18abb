// SPDX-License-Identifier: MIT
#include "support/program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace kib::test {

namespace fs = std::filesystem;

namespace {

// Runs a command line through the shell, with standard output read from a pipe and standard error
// kept in a temporary file, and gives test fixtures a folder to fill. Both temporary paths carry
// the process id, so test processes running side by side do not share them.
fs::path per_process_path(const std::string& prefix) {
  return fs::temp_directory_path() / (prefix + "-" + std::to_string(getpid()));
}

std::string read_pipe(FILE* pipe) {
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  return text;
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::string& arguments,
                       const std::string& redirect) {
  const fs::path err_path = per_process_path("kib-program-err");
  const std::string command =
      program + " " + arguments + " " + redirect + " 2>" + err_path.string() + " </dev/null";
  ProgramRun result{-1, {}, {}};
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  // Drained to its end first, since pclose closes the stream.
  result.out = read_pipe(pipe);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit status: on Linux 512 decodes to 2.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  // Read once pclose has waited for the shell, and before the file is removed.
  result.err = file_bytes(err_path);
  fs::remove(err_path);
  return result;
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TestFolder::TestFolder(const std::string& prefix) : dir_(per_process_path(prefix)) {
  fs::create_directories(dir_);
}

TestFolder::~TestFolder() {
  fs::remove_all(dir_);
}

std::string TestFolder::file(const std::string& name, const std::string& content) {
  const fs::path path = dir_ / name;
  std::ofstream(path, std::ios::binary) << content;
  return path.string();
}

}  // namespace kib::test
