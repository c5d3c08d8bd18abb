// SPDX-License-Identifier: MIT
// What the end-to-end tests share: the fixture that needs tmux, the pane's commands, reading
// the terminal's settings, and a temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/types.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tmux_session.h"

namespace kib::e2e {

class TerminalE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tmux_available()) GTEST_SKIP() << "tmux cannot run here (tools/ensure-deps installs it)";
  }
};

// `program` with the terminal's name and colour depth set as a terminal would set them.
inline std::string with_terminal(const std::string& program,
                                 const std::string& term = "tmux-256color",
                                 const std::string& colorterm = "truecolor") {
  return "env TERM=" + term + " COLORTERM=" + shell_quote(colorterm) + " " + shell_quote(program);
}

// An interactive shell with a plain prompt, "$ ".
inline std::string interactive_shell() {
  return "env PS1='$ ' TERM=tmux-256color COLORTERM=truecolor ENV=/dev/null sh -i";
}

// The interactive shell's prompt is on the screen.
inline bool shows_prompt(const Screen& s) {
  return s.contains("$ ");
}

// The prompt the shell gives once a command typed at it has ended: a row of "$ " alone below a
// row where the command follows "$ ". The typed command line holds "$ " too, so shows_prompt
// alone holds before the command has ended.
inline bool shows_prompt_after_command(const Screen& s) {
  bool command_seen = false;
  for (std::size_t row = 0; row < s.rows.size(); ++row) {
    const std::string line = s.text(static_cast<int>(row));
    if (!line.starts_with("$ ")) continue;
    const bool bare = line.find_first_not_of(' ', 2) == std::string::npos;
    if (bare && command_seen) return true;
    command_seen = command_seen || !bare;
  }
  return false;
}

// The first row that begins with `label` and a digit: what `echo label$?` printed. The typed
// command line shows `label$?`, which is not the answer.
inline std::optional<int> row_of_status(const Screen& s, const std::string& label) {
  for (std::size_t row = 0; row < s.rows.size(); ++row) {
    const std::string line = s.text(static_cast<int>(row));
    if (line.starts_with(label) && line.size() > label.size() && line[label.size()] >= '0' &&
        line[label.size()] <= '9')
      return static_cast<int>(row);
  }
  return std::nullopt;
}

inline bool shows_status(const Screen& s, const std::string& label) {
  return row_of_status(s, label).has_value();
}

// Clears the pane from its shell and waits until the clear has shown: the top row holds only
// what the shell printed after `clear`, and the prompt is back on the row below. The shell works
// the mark out ("cleared-42"), so the typed command line, which holds only its sum, never
// matches, nor does a screen from before the clear.
inline bool clear_from_shell(const TmuxSession& pane) {
  pane.send_keys(shell_quote("clear; echo cleared-$((40 + 2))") + " Enter");
  return pane
      .wait_for([](const Screen& s) {
        const std::string mark = "cleared-42";
        return s.rows.size() > 1 && s.text(0).starts_with(mark) &&
               s.text(0, static_cast<int>(mark.size())).find_first_not_of(' ') ==
                   std::string::npos &&
               s.text(1, 0, 2) == "$ ";
      })
      .has_value();
}

// A command line that runs `program` after writing its process id to `directory`/pid.

inline std::string program_writing_pid(const std::string& program, const std::string& directory) {
  return "sh -c 'echo $$ > " + directory + "/pid; exec " + program + "'";
}

inline pid_t read_pid(const std::string& directory) {
  std::ifstream in(directory + "/pid");
  pid_t pid = 0;
  in >> pid;
  return pid;
}

// `stty -a` of the pane's terminal, read from outside.
inline std::string terminal_settings(const TmuxSession& pane) {
  return run_command("stty -a -F " + pane.pane_tty()).output;
}

// An SGR mouse report: CSI < code ; col ; row M (or m for a release), as hexadecimal bytes.
inline std::string sgr_mouse(int code, int col, int row, char final_byte) {
  const std::string report = "\x1b[<" + std::to_string(code) + ";" + std::to_string(col) + ";" +
                             std::to_string(row) + final_byte;
  std::string hex;
  for (const unsigned char c : report) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02x ", c);
    hex += pair;
  }
  return hex;
}

// The pane as text, for a failure's message.
inline std::string dump(const TmuxSession& pane) {
  const Screen screen = pane.screen();
  std::string out = "\n--- pane ---\n";
  for (std::size_t row = 0; row < screen.rows.size(); ++row)
    out += screen.text(static_cast<int>(row)) + "|\n";
  return out;
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kib-e2e-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace kib::e2e
