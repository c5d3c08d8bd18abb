// SPDX-License-Identifier: MIT
#include "console/terminal/terminal_session.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace kib::terminal {
namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;

// Alternate screen, cursor hidden, any-motion mouse reports in SGR form.
constexpr std::string_view kTakeScreen = "\x1b[?1049h\x1b[?25l\x1b[?1003h\x1b[?1006h";
// Mouse reports off, any frame's synchronised update ended, cursor shown, normal screen,
// attributes reset.
constexpr char kGiveScreen[] = "\x1b[?1006l\x1b[?1003l\x1b[?2026l\x1b[?25h\x1b[?1049l\x1b[0m";

constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGABRT,
                                   SIGBUS,  SIGFPE, SIGILL, SIGTSTP, SIGCONT, SIGWINCH};
// Room for a handler after the stack has overflowed.
constexpr std::size_t kSignalStackBytes = 64 * 1024;

// What the signal handlers need, and all they touch: they can reach nothing else. Written
// before the handlers are installed (saved, the previous actions and stack) or by the
// handlers alone (the news flags).
struct SignalRecord {
  termios saved{};
  volatile std::sig_atomic_t holding = 0;  // the terminal is in the program's modes
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t continued = 0;
  struct sigaction previous[std::size(kHandledSignals)]{};
  stack_t previous_stack{};
  alignas(16) char stack[kSignalStackBytes];
};
SignalRecord g_signal_record;

// Async-signal-safe: write() and tcsetattr() only.
void restore_terminal() {
  if (g_signal_record.holding == 0) return;
  const ssize_t ignored = ::write(kOutput, kGiveScreen, sizeof kGiveScreen - 1);
  static_cast<void>(ignored);
  ::tcsetattr(kInput, TCSANOW, &g_signal_record.saved);
  g_signal_record.holding = 0;
}

void on_ending_signal(int signal_number) {
  restore_terminal();
  // The handler was reset on entry (SA_RESETHAND) and the signal is not held (SA_NODEFER):
  // raising it again ends the process as the signal would have.
  ::raise(signal_number);
}

void on_stop(int) {
  const int saved_errno = errno;
  restore_terminal();
  ::signal(SIGTSTP, SIG_DFL);
  sigset_t stop{};
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  ::raise(SIGTSTP);
  // Going on after SIGCONT.
  struct sigaction again {};
  again.sa_handler = on_stop;
  sigemptyset(&again.sa_mask);
  ::sigaction(SIGTSTP, &again, nullptr);
  g_signal_record.continued = 1;
  errno = saved_errno;
}

void on_continue(int) {
  g_signal_record.continued = 1;
}
void on_resize(int) {
  g_signal_record.resized = 1;
}

std::size_t slot_of(int signal_number) {
  return static_cast<std::size_t>(
      std::find(std::begin(kHandledSignals), std::end(kHandledSignals), signal_number) -
      std::begin(kHandledSignals));
}

bool is_fatal(int signal_number) {
  return std::find(std::begin(kFatalSignals), std::end(kFatalSignals), signal_number) !=
         std::end(kFatalSignals);
}

// A signal the program was started with ignored (nohup, a background job) stays ignored. The
// faults are handled whatever came before: ignoring one that the program itself raises has no
// effect, and the handler at least gives the terminal back.
void install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction& previous = g_signal_record.previous[slot_of(signal_number)];
  ::sigaction(signal_number, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN && !is_fatal(signal_number)) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

void install_handlers() {
  stack_t stack{};
  stack.ss_sp = g_signal_record.stack;
  stack.ss_size = sizeof g_signal_record.stack;
  ::sigaltstack(&stack, &g_signal_record.previous_stack);
  for (const int s : kEndingSignals) install(s, on_ending_signal, SA_RESETHAND | SA_NODEFER);
  for (const int s : kFatalSignals) {
    install(s, on_ending_signal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  }
  install(SIGTSTP, on_stop, 0);
  install(SIGCONT, on_continue, 0);
  install(SIGWINCH, on_resize, 0);
}

// Every action as it was before the session, and the signal stack too.
void remove_handlers() {
  for (const int s : kHandledSignals)
    ::sigaction(s, &g_signal_record.previous[slot_of(s)], nullptr);
  ::sigaltstack(&g_signal_record.previous_stack, nullptr);
}

// The asynchronous signals whose handlers write to the terminal or stop the program.
sigset_t terminal_signals() {
  sigset_t set{};
  sigemptyset(&set);
  for (const int s : kEndingSignals) sigaddset(&set, s);
  sigaddset(&set, SIGTSTP);
  return set;
}

termios raw_mode(const termios& saved) {
  termios raw = saved;
  cfmakeraw(&raw);
  // Reads return at once with what has arrived, so looking for input never waits.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(kOutput, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      pollfd ready{kOutput, POLLOUT, 0};
      ::poll(&ready, 1, 100);
      continue;
    }
    if (n <= 0) return;  // the terminal has gone away
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

bool enter_program_modes() {
  const termios raw = raw_mode(g_signal_record.saved);
  if (::tcsetattr(kInput, TCSANOW, &raw) != 0) return false;
  g_signal_record.holding = 1;
  write_all(kTakeScreen);
  return true;
}

}  // namespace

std::optional<std::string> terminal_unusable_reason() {
  if (!::isatty(kInput)) return "standard input is not a terminal";
  if (!::isatty(kOutput)) return "standard output is not a terminal";
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return "TERM is not set, so the terminal is unknown";
  if (std::string_view(term) == "dumb") return "TERM is dumb: the terminal cannot place text";
  return std::nullopt;
}

TerminalSession::TerminalSession() {
  if (::tcgetattr(kInput, &g_signal_record.saved) != 0) {
    throw std::runtime_error("the terminal's settings cannot be read");
  }
  install_handlers();
  sigset_t held = terminal_signals();
  ::sigprocmask(SIG_BLOCK, &held, nullptr);
  const bool raw = enter_program_modes();
  const int error = errno;
  if (!raw) remove_handlers();
  ::sigprocmask(SIG_UNBLOCK, &held, nullptr);
  if (!raw) {
    throw std::runtime_error(std::string("the terminal cannot be put in raw mode: ") +
                             std::strerror(error));
  }
}

TerminalSession::~TerminalSession() {
  release({});
}

void TerminalSession::write(std::string_view bytes) {
  const sigset_t held = terminal_signals();
  sigset_t before{};
  ::sigprocmask(SIG_BLOCK, &held, &before);
  write_all(bytes);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

// In raw mode with VMIN 0 a read of nothing returns 0: that is no key, not the end. A hung-up
// terminal fails with EIO instead.
std::size_t TerminalSession::read_available(std::span<std::uint8_t> buffer) {
  const ssize_t n = ::read(kInput, buffer.data(), buffer.size());
  if (n < 0 && errno == EIO) throw TerminalGone();
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void TerminalSession::wait_for_input(int milliseconds) {
  pollfd input{kInput, POLLIN, 0};
  if (::poll(&input, 1, milliseconds) > 0 &&
      (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    throw TerminalGone();
  }
}

TerminalSize TerminalSession::size() const {
  winsize ws{};
  if (::ioctl(kOutput, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    return {kScreenRows, kScreenCols};
  }
  return {ws.ws_row, ws.ws_col};
}

SignalNews TerminalSession::take_signal_news() {
  SignalNews news;
  if (g_signal_record.resized != 0) {
    g_signal_record.resized = 0;
    news.resized = true;
  }
  if (g_signal_record.continued != 0) {
    g_signal_record.continued = 0;
    news.continued = true;
  }
  return news;
}

void TerminalSession::take_back() {
  const sigset_t held = terminal_signals();
  sigset_t before{};
  ::sigprocmask(SIG_BLOCK, &held, &before);
  if (g_signal_record.holding == 0) {
    enter_program_modes();
  } else {
    // Stopped and continued without our stop handler (SIGSTOP): the modes may have been
    // changed meanwhile, so they are set again.
    const termios raw = raw_mode(g_signal_record.saved);
    ::tcsetattr(kInput, TCSANOW, &raw);
    write_all(kTakeScreen);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void TerminalSession::release(std::string_view farewell) {
  if (!held_) return;
  held_ = false;
  const sigset_t held = terminal_signals();
  sigset_t before{};
  ::sigprocmask(SIG_BLOCK, &held, &before);
  restore_terminal();
  write_all(farewell);
  remove_handlers();
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace kib::terminal
