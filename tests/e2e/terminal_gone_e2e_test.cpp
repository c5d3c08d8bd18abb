// SPDX-License-Identifier: MIT
// kibview on a pseudo-terminal of the test's own: a terminal that goes away without a hangup
// signal reaching the program must end it with status 129, not leave it spinning on failing
// reads; signals it was started with ignored stay ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

enum class Hangup {
  kNoControllingTerminal,  // the program in a session of its own, the terminal not its own
  kSignalIgnored,          // its controlling terminal, with SIGHUP ignored (nohup)
};

// Starts kibview on a new pseudo-terminal, with `ignored` ignored as a shell would leave it;
// returns the master side, or -1.
int start_on_pty(Hangup hangup, pid_t& child, int ignored = 0) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return -1;
  const std::string slave = ::ptsname(master);
  child = ::fork();
  if (child == 0) {
    ::setsid();
    const int flags = hangup == Hangup::kNoControllingTerminal ? O_NOCTTY : 0;
    const int fd = ::open(slave.c_str(), O_RDWR | flags);
    if (fd < 0) ::_exit(120);
    ::dup2(fd, 0);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::close(master);
    if (hangup == Hangup::kSignalIgnored) ::signal(SIGHUP, SIG_IGN);
    if (ignored != 0) ::signal(ignored, SIG_IGN);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(KIBVIEW_PATH, KIBVIEW_PATH, static_cast<char*>(nullptr));
    ::_exit(121);
  }
  return master;
}

// How long a wait for the program may take at most, on a loaded machine too.
constexpr auto kPatience = std::chrono::seconds(20);

// Reads what the program writes until its title shows, or the time runs out.
bool wait_for_title(int master) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(n));
    if (seen.find("Look at some Kib!") != std::string::npos) return true;
  }
  return false;
}

// The child's wait status once it has ended, or nothing when it is still running at the end of
// the wait. With a `master`, what the program still writes is read and dropped meanwhile, so
// that its last screen never waits for room in the terminal.
std::optional<int> wait_for_end(pid_t child, int master = -1) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) return status;
    if (master < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    pollfd output{master, POLLIN, 0};
    char buffer[4096];
    if (::poll(&output, 1, 20) > 0 && ::read(master, buffer, sizeof buffer) <= 0) master = -1;
  }
  return std::nullopt;
}

TEST(KibviewTerminalGone, ATerminalClosedUnderTheProgramEndsItWithStatus129) {
  for (const Hangup hangup : {Hangup::kNoControllingTerminal, Hangup::kSignalIgnored}) {
    pid_t child = -1;
    const int master = start_on_pty(hangup, child);
    ASSERT_GE(master, 0);
    ASSERT_TRUE(wait_for_title(master)) << static_cast<int>(hangup);
    ::close(master);
    const std::optional<int> status = wait_for_end(child);
    ASSERT_TRUE(status.has_value())
        << "still running after its terminal closed, case " << static_cast<int>(hangup);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 129)
        << "case " << static_cast<int>(hangup) << ": status " << *status;
  }
}

TEST(KibviewSignals, ASignalIgnoredAtTheStartStaysIgnored) {
  pid_t child = -1;
  const int master = start_on_pty(Hangup::kNoControllingTerminal, child, SIGINT);
  ASSERT_GE(master, 0);
  ASSERT_TRUE(wait_for_title(master));
  ::kill(child, SIGINT);
  // The signal is pending before the key is written, and a pending signal is dealt with before
  // the program's read returns: an ESC read means the signal did not end it.
  ASSERT_EQ(::write(master, "\x1b", 1), 1);
  const std::optional<int> status = wait_for_end(child, master);
  ASSERT_TRUE(status.has_value()) << "still running after ESC on the main menu";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
      << "ended by an ignored SIGINT? status " << *status;
  ::close(master);
}

}  // namespace
