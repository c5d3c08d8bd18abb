// SPDX-License-Identifier: MIT
// Outputs written whole or not at all: each is written under a short hidden temporary name in
// its folder and renamed when complete, so that a full disk, a failed write or a signal leaves
// the old file, or nothing, never half a picture.
#pragma once

#include <limits.h>
#include <sys/types.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <vector>

namespace kibrender {

// A temporary file just created: its descriptor (-1: none) and its path.
struct CreatedTemporary {
  int fd = -1;
  std::string path;
};

// The temporary files being written. While it lives, SIGHUP, SIGINT and SIGTERM (each but
// when it was ignored at the start) are blocked in the thread that made it and in every
// thread started after, and one thread of its own waits for them: on any, every temporary
// file is removed, and the program exits with 128 + the signal. Make it before starting any
// thread.
class TemporaryFiles {
 public:
  TemporaryFiles();
  ~TemporaryFiles();
  TemporaryFiles(const TemporaryFiles&) = delete;
  TemporaryFiles& operator=(const TemporaryFiles&) = delete;

  // Writes an output through `write` under a temporary name in `folder`, with `mode`, then
  // renames it `final_path`: an empty text, or why it could not be written, in the system's
  // words. `write` answers whether all of its output went out.
  std::string write_whole(const std::string& folder, const std::string& final_path, mode_t mode,
                          const std::function<bool(std::FILE*)>& write);

 private:
  CreatedTemporary create(const std::string& folder);
  int rename_to(const std::string& temporary, const std::string& final_path);
  void discard(const std::string& temporary);
  void watch();
  [[noreturn]] void remove_all_and_exit(int signal);
  template <typename Temporaries>
  friend std::string write_through_temporary(Temporaries& temporaries, const std::string& folder,
                                             const std::string& final_path, mode_t mode,
                                             const std::function<bool(std::FILE*)>& write);

  // Held shared while a worker creates, renames or removes a temporary file, so that the
  // workers' file system calls run side by side; held alone once a signal came.
  std::shared_mutex busy_;
  std::mutex paths_mutex_;
  std::vector<std::string> paths_;
  sigset_t signals_;
  sigset_t previous_mask_;
  int signal_fd_ = -1;
  int wake_fd_ = -1;
  std::thread watcher_;
};

// The temporary file of a run that writes one output (-o). While it lives, SIGHUP, SIGINT and
// SIGTERM (each but when it was ignored at the start) end the program through a handler that
// removes the temporary file, if one exists, and exits with 128 + the signal. It starts no
// thread: make it in a run that has no other thread, and at most one at a time.
class OneTemporaryFile {
 public:
  OneTemporaryFile();
  ~OneTemporaryFile();
  OneTemporaryFile(const OneTemporaryFile&) = delete;
  OneTemporaryFile& operator=(const OneTemporaryFile&) = delete;

  // As TemporaryFiles::write_whole.
  std::string write_whole(const std::string& folder, const std::string& final_path, mode_t mode,
                          const std::function<bool(std::FILE*)>& write);

  // For the signal handler: removes the temporary file if there is one, and ends the line on
  // standard error when that is a terminal (found beforehand: the handler calls only write and
  // unlink).
  void remove_now() const;

 private:
  CreatedTemporary create(const std::string& folder);
  int rename_to(const std::string& temporary, const std::string& final_path);
  void discard(const std::string& temporary);
  template <typename Temporaries>
  friend std::string write_through_temporary(Temporaries& temporaries, const std::string& folder,
                                             const std::string& final_path, mode_t mode,
                                             const std::function<bool(std::FILE*)>& write);

  // The path of the temporary file, whole while `present_` is set; the signals are blocked
  // while either changes.
  std::array<char, PATH_MAX + 32> path_{};
  volatile sig_atomic_t present_ = 0;
  bool stderr_is_terminal_;
  sigset_t signals_;
  std::array<struct sigaction, 3> previous_{};
};

// The mode a file created now has under the user's umask (the umask is read by setting it:
// call this before any thread starts).
mode_t created_file_mode();

// -o: writes `path` whole through `write`, on the same disk as the file it names (through a
// symbolic link, the file it points to), keeping an existing file's permissions; a device,
// a FIFO or a dangling link is written to directly. An empty text, or why it failed.
std::string write_output_file(OneTemporaryFile& temporary, const std::string& path,
                              const std::function<bool(std::FILE*)>& write);

}  // namespace kibrender
