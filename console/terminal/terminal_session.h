// SPDX-License-Identifier: MIT
// The controlling terminal, held for the program: raw mode (no echo, no line editing, no
// signal keys, so Ctrl-C and Ctrl-Z arrive as keys), the alternate screen, the cursor hidden
// and mouse reporting on; and everything put back on every way out — the end of the session,
// a terminating signal from another process, a fatal signal — and on a stop (SIGTSTP), taken
// again when the program goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/terminal/presenter.h"

namespace kib::terminal {

// Why this process cannot hold a terminal (standard input or output is not one, or TERM
// names one that cannot address the cursor), or nothing when it can.
std::optional<std::string> terminal_unusable_reason();

// The terminal has gone away under the program (it hung up, or reading it fails): nothing
// more can be shown or read. Whoever runs the program ends it with kTerminalGoneStatus.
struct TerminalGone : std::runtime_error {
  TerminalGone() : std::runtime_error("the terminal has gone away") {}
};
// The status a shell reports for a program ended by SIGHUP.
inline constexpr int kTerminalGoneStatus = 129;

// What signals have told since the last look.
struct SignalNews {
  bool resized = false;
  bool continued = false;
};

class TerminalSession {
 public:
  // Takes the terminal; throws std::runtime_error when it cannot.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Writes all of `bytes` at once, with the terminal signals held off meanwhile so a restore
  // never lands inside a control sequence.
  void write(std::string_view bytes);
  // Reads what the terminal has sent, without waiting; 0 when nothing. Throws TerminalGone
  // when reading fails for good.
  std::size_t read_available(std::span<std::uint8_t> buffer);
  // Waits up to `milliseconds` for input (a signal ends the wait early). Throws TerminalGone
  // when the terminal has hung up.
  void wait_for_input(int milliseconds);
  TerminalSize size() const;
  SignalNews take_signal_news();
  // After a stop: raw mode and the program's screen modes again.
  void take_back();
  // Gives the terminal back as it was; `farewell` is written on the normal screen first.
  void release(std::string_view farewell);

 private:
  bool held_ = true;
};

}  // namespace kib::terminal
