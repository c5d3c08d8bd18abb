// SPDX-License-Identifier: MIT
// A tmux server of the test's own (its own socket, no configuration file) running one pane,
// and the pane's screen read back cell by cell with its colours.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kib::e2e {

struct Colour {
  enum class Kind { kDefault, kIndexed, kRgb };
  Kind kind = Kind::kDefault;
  int value = 0;  // the palette index, or 0xRRGGBB
  bool operator==(const Colour&) const = default;
};

struct ScreenCell {
  std::string glyph = " ";
  Colour foreground;
  Colour background;
  bool blink = false;
};

// The pane as capture-pane -e -N gives it back.
struct Screen {
  std::vector<std::vector<ScreenCell>> rows;

  const ScreenCell& at(int row, int col) const { return rows.at(row).at(col); }
  // The glyphs of a row from `col`, `count` cells (to the end by default).
  std::string text(int row, int col = 0, int count = -1) const;
  // True when some row holds `needle`.
  bool contains(const std::string& needle) const;
};

Screen parse_capture(const std::string& captured, int cols);

// What a shell command printed, and how it ended.
struct CommandResult {
  int status;
  std::string output;
};
CommandResult run_command(const std::string& command);
std::string shell_quote(const std::string& text);

bool tmux_available();

class TmuxSession {
 public:
  // Starts `command` in a pane of cols x rows, in `directory`.
  TmuxSession(const std::string& command, int cols = 80, int rows = 25,
              const std::string& directory = ".");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  Screen screen() const;
  // A tmux format for the pane, such as "#{alternate_on}".
  std::string query(const std::string& format) const;
  // tmux key names, as send-keys takes them.
  void send_keys(const std::string& keys) const;
  // Raw bytes, as hexadecimal pairs ("1b 5b 41").
  void send_bytes(const std::string& hex) const;
  void resize(int cols, int rows) const;
  std::string pane_tty() const { return query("#{pane_tty}"); }
  // Polls until `ready` holds for the screen, up to `timeout`; the last screen either way.
  std::optional<Screen> wait_for(
      const std::function<bool(const Screen&)>& ready,
      std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  // Polls until the query gives `expected`.
  bool wait_for_query(const std::string& format, const std::string& expected,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

 private:
  std::string tmux(const std::string& arguments) const;

  std::string socket_;
  std::string socket_path_;  // the server's socket file, removed with the server
  int cols_;
};

}  // namespace kib::e2e
