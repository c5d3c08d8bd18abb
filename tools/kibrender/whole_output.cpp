// SPDX-License-Identifier: MIT
#include "tools/kibrender/whole_output.h"

#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <shared_mutex>

namespace kibrender {
namespace {

// Short, whatever the final name: a final name of 255 bytes must still be writable.
constexpr const char* kTemporaryName = "/.kibrender-XXXXXX";

// The system's words for `error`, or a word of ours when it set none.
std::string reason_of(int error) {
  return error != 0 ? std::strerror(error) : "write error";
}

// Writes the output to `out` through `write` and closes it: nothing when both went well,
// else the error the write or the close left (0 when the writer failed without one).
std::optional<int> write_and_close(std::FILE* out, const std::function<bool(std::FILE*)>& write) {
  errno = 0;
  const bool written = write(out);
  int error = written ? 0 : errno;
  if (std::fclose(out) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (written && error == 0) return std::nullopt;
  return error;
}

// The signals that end a run, but for those the program was started ignoring (nohup, a
// background job of a shell): they stay ignored.
sigset_t ending_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaddset(&signals, signal);
  }
  return signals;
}

}  // namespace

TemporaryFiles::TemporaryFiles() : signals_(ending_signals()) {
  pthread_sigmask(SIG_BLOCK, &signals_, &previous_mask_);
  signal_fd_ = signalfd(-1, &signals_, SFD_CLOEXEC);
  wake_fd_ = eventfd(0, EFD_CLOEXEC);
  if (signal_fd_ < 0 || wake_fd_ < 0) {
    // Nothing could wait for the signals: they keep their own effect rather than none.
    std::perror("kibrender: cannot watch for signals");
    pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
    return;
  }
  watcher_ = std::thread([this] { watch(); });
}

// A signal that came after the watcher stopped still ends the run as an interrupted one; the
// temporary files are all gone by then.
TemporaryFiles::~TemporaryFiles() {
  if (!watcher_.joinable()) {
    if (signal_fd_ >= 0) close(signal_fd_);
    if (wake_fd_ >= 0) close(wake_fd_);
    return;
  }
  const std::uint64_t one = 1;
  if (write(wake_fd_, &one, sizeof one) < 0) std::perror("kibrender: eventfd");
  watcher_.join();
  siginfo_t info{};
  const timespec now{};
  if (const int pending = sigtimedwait(&signals_, &info, &now); pending > 0) _exit(128 + pending);
  close(signal_fd_);
  close(wake_fd_);
  pthread_sigmask(SIG_SETMASK, &previous_mask_, nullptr);
}

void TemporaryFiles::watch() {
  pollfd watched[2] = {{signal_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  for (;;) {
    if (poll(watched, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if ((watched[0].revents & POLLIN) != 0) {
      signalfd_siginfo info{};
      if (read(signal_fd_, &info, sizeof info) == sizeof info) {
        remove_all_and_exit(static_cast<int>(info.ssi_signo));
      }
    }
    if ((watched[1].revents & POLLIN) != 0) return;
  }
}

// Once no worker is creating, renaming or removing a temporary file, the locks are kept to
// the end: none does after this.
void TemporaryFiles::remove_all_and_exit(int signal) {
  busy_.lock();
  paths_mutex_.lock();
  for (const std::string& path : paths_) unlink(path.c_str());
  if (isatty(STDERR_FILENO) == 1) {
    [[maybe_unused]] const ssize_t ended_progress_line = write(STDERR_FILENO, "\n", 1);
  }
  _exit(128 + signal);
}

CreatedTemporary TemporaryFiles::create(const std::string& folder) {
  CreatedTemporary created{-1, folder + kTemporaryName};
  const std::shared_lock busy(busy_);
  created.fd = mkstemp(created.path.data());
  if (created.fd >= 0) {
    const std::lock_guard lock(paths_mutex_);
    paths_.push_back(created.path);
  }
  return created;
}

int TemporaryFiles::rename_to(const std::string& temporary, const std::string& final_path) {
  const std::shared_lock busy(busy_);
  if (::rename(temporary.c_str(), final_path.c_str()) != 0) return errno;
  const std::lock_guard lock(paths_mutex_);
  std::erase(paths_, temporary);
  return 0;
}

void TemporaryFiles::discard(const std::string& temporary) {
  const std::shared_lock busy(busy_);
  unlink(temporary.c_str());
  const std::lock_guard lock(paths_mutex_);
  std::erase(paths_, temporary);
}

// Writes an output through a temporary file of `temporaries`, then renames it `final_path`.
template <typename Temporaries>
std::string write_through_temporary(Temporaries& temporaries, const std::string& folder,
                                    const std::string& final_path, mode_t mode,
                                    const std::function<bool(std::FILE*)>& write) {
  const CreatedTemporary created = temporaries.create(folder);
  if (created.fd < 0) return reason_of(errno);
  std::FILE* out = fdopen(created.fd, "wb");
  if (out == nullptr) {
    const int error = errno;
    close(created.fd);
    temporaries.discard(created.path);
    return reason_of(error);
  }
  fchmod(created.fd, mode);
  std::optional<int> error = write_and_close(out, write);
  if (!error) {
    if (const int renamed = temporaries.rename_to(created.path, final_path); renamed != 0) {
      error = renamed;
    }
  }
  if (error) {
    temporaries.discard(created.path);
    return reason_of(*error);
  }
  return {};
}

std::string TemporaryFiles::write_whole(const std::string& folder, const std::string& final_path,
                                        mode_t mode, const std::function<bool(std::FILE*)>& write) {
  return write_through_temporary(*this, folder, final_path, mode, write);
}

namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGHUP, SIGINT, SIGTERM};

// The temporary file the signal handler removes: the one OneTemporaryFile that lives.
std::atomic<const OneTemporaryFile*> guarded_temporary{nullptr};

extern "C" void remove_temporary_and_exit(int signal) {
  if (const OneTemporaryFile* temporary = guarded_temporary.load(); temporary != nullptr) {
    temporary->remove_now();
  }
  _exit(128 + signal);
}

// Blocks `signals` in the one thread while it lives, so that the handler never sees the
// temporary file's path half made.
class SignalsHeld {
 public:
  explicit SignalsHeld(const sigset_t& signals) {
    pthread_sigmask(SIG_BLOCK, &signals, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

OneTemporaryFile::OneTemporaryFile()
    : stderr_is_terminal_(isatty(STDERR_FILENO) == 1), signals_(ending_signals()) {
  guarded_temporary.store(this);
  struct sigaction handler {};
  handler.sa_handler = remove_temporary_and_exit;
  handler.sa_mask = signals_;
  for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
    if (sigismember(&signals_, kEndingSignals[k]) == 1) {
      sigaction(kEndingSignals[k], &handler, &previous_[k]);
    }
  }
}

OneTemporaryFile::~OneTemporaryFile() {
  const SignalsHeld held(signals_);
  for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
    if (sigismember(&signals_, kEndingSignals[k]) == 1) {
      sigaction(kEndingSignals[k], &previous_[k], nullptr);
    }
  }
  guarded_temporary.store(nullptr);
}

void OneTemporaryFile::remove_now() const {
  if (present_ != 0) unlink(path_.data());
  if (stderr_is_terminal_) {
    [[maybe_unused]] const ssize_t ended_progress_line = write(STDERR_FILENO, "\n", 1);
  }
}

CreatedTemporary OneTemporaryFile::create(const std::string& folder) {
  CreatedTemporary created{-1, folder + kTemporaryName};
  if (created.path.size() >= path_.size()) {
    errno = ENAMETOOLONG;
    return created;
  }
  const SignalsHeld held(signals_);
  created.fd = mkstemp(created.path.data());
  if (created.fd >= 0) {
    std::memcpy(path_.data(), created.path.c_str(), created.path.size() + 1);
    present_ = 1;
  }
  return created;
}

int OneTemporaryFile::rename_to(const std::string& temporary, const std::string& final_path) {
  const SignalsHeld held(signals_);
  if (::rename(temporary.c_str(), final_path.c_str()) != 0) return errno;
  present_ = 0;
  return 0;
}

void OneTemporaryFile::discard(const std::string& temporary) {
  const SignalsHeld held(signals_);
  unlink(temporary.c_str());
  present_ = 0;
}

std::string OneTemporaryFile::write_whole(const std::string& folder, const std::string& final_path,
                                          mode_t mode,
                                          const std::function<bool(std::FILE*)>& write) {
  return write_through_temporary(*this, folder, final_path, mode, write);
}

mode_t created_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

namespace {

// Writes `path` in place, as a device or a FIFO is written.
std::string write_in_place(const std::string& path, const std::function<bool(std::FILE*)>& write) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return reason_of(errno);
  const std::optional<int> error = write_and_close(out, write);
  return error ? reason_of(*error) : std::string();
}

}  // namespace

std::string write_output_file(OneTemporaryFile& temporary, const std::string& path,
                              const std::function<bool(std::FILE*)>& write) {
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  struct stat link {};
  const bool dangling = !exists && ::lstat(path.c_str(), &link) == 0;
  if ((exists && !S_ISREG(st.st_mode)) || dangling) return write_in_place(path, write);
  std::string target = path;
  if (exists) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved != nullptr) {
      target = resolved;
      std::free(resolved);
    }
  }
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  const mode_t mode = exists ? (st.st_mode & 0777) : created_file_mode();
  return temporary.write_whole(folder.empty() ? "." : folder.string(), target, mode, write);
}

}  // namespace kibrender
