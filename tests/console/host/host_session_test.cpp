// SPDX-License-Identifier: MIT
// Whole sessions over a real directory: the program lists and views the host's files through
// the DOS services, and never changes the directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "console/host/host_files.h"
#include "console/memory/memory_console.h"
#include "shell/shell.h"
#include "support/page_text.h"

namespace kib {
namespace {

namespace fs = std::filesystem;

// A temporary directory that is the current one while the test runs.
class InDirectory {
 public:
  InDirectory() : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "kibview-session-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    fs::current_path(dir_);
  }
  ~InDirectory() {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  const fs::path& path() const { return dir_; }

 private:
  fs::path previous_;
  fs::path dir_;
};

void write_file(const std::string& name, const std::string& content) {
  std::ofstream(name, std::ios::binary) << content;
}

// The names shown in the file list's field, rows 1 to `count`, columns 33 to 44.
std::vector<std::string> listed_names(ConstPageView page, int count) {
  std::vector<std::string> names;
  for (int row = 1; row <= count; ++row) {
    std::string name = test::row_text(page, row, 33, 12);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    names.push_back(name);
  }
  return names;
}

TEST(HostSession, ListsEveryViewableFileAndViewsEachByItsName) {
  InDirectory dir;
  // In host-name order: what each file's picture shows on row 0.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Case.ANS", "upper twin"},
      {"README.md", "read me"},
      {"a.b.c.ans", "dots"},
      {"case.ans", "lower twin"},
      {"very long picture name.ans", "long name"},
  };
  for (const auto& [name, content] : files) write_file(name, content);
  write_file(".hidden.ans", "hidden");
  fs::create_directory("sub");
  ASSERT_EQ(mkfifo("pipe.ans", 0644), 0);
  fs::create_symlink("nowhere.ans", "gone.ans");

  const int watch_fd = inotify_init1(IN_NONBLOCK);
  ASSERT_GE(watch_fd, 0);
  ASSERT_GE(inotify_add_watch(watch_fd, dir.path().c_str(),
                              IN_MODIFY | IN_CREATE | IN_DELETE | IN_ATTRIB | IN_CLOSE_WRITE |
                                  IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF),
            0);

  MemoryConsole machine({}, std::make_unique<HostFiles>());
  Console console = machine.console();
  auto program = std::make_unique<Program>(console);
  std::vector<std::string> shown;
  std::vector<std::string> drawn;

  machine.when_idle_press(keys::kEnter);  // main menu: look at art
  machine.when_idle([&] {
    shown = listed_names(machine.page(), static_cast<int>(files.size()));
    EXPECT_EQ(test::row_text(machine.page(), static_cast<int>(files.size()) + 1, 31, 1), "\xC8")
        << "the box ends below the fifth name";
    machine.press(keys::kEnter);
  });
  for (std::size_t i = 0; i < files.size(); ++i) {
    machine.when_idle([&, i] {  // the end of file i
      drawn.push_back(test::trimmed_row(machine.page(), 0));
      machine.press(keys::kEscape);
    });
    if (i + 1 == files.size()) break;
    machine.when_idle([&, i] {  // the file list again, the bar on the first name
      for (std::size_t down = 0; down <= i; ++down) machine.press(keys::kDown);
      machine.press(keys::kEnter);
    });
  }
  machine.when_idle_press(keys::kEscape);  // leave the file list
  machine.when_idle_press(keys::kEscape);  // leave the program
  EXPECT_EQ(run_program(*program), 0);

  ASSERT_EQ(shown.size(), files.size());
  EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()).size(), files.size());
  for (const std::string& name : shown) {
    EXPECT_LE(name.size(), 12u) << name;
    EXPECT_EQ(name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << name;
  }
  ASSERT_EQ(drawn.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) EXPECT_EQ(drawn[i], files[i].second);

  char events[4096];
  EXPECT_LT(read(watch_fd, events, sizeof events), 0) << "the directory was changed";
  close(watch_fd);
}

TEST(HostSession, AnEmptyDirectoryGoesStraightBackToTheMenu) {
  InDirectory dir;
  fs::create_directory("only-a-folder");
  MemoryConsole machine({}, std::make_unique<HostFiles>());
  Console console = machine.console();
  auto program = std::make_unique<Program>(console);
  machine.when_idle_press(keys::kEnter);   // look at art: nothing to list
  machine.when_idle_press(keys::kEscape);  // still the main menu: leave
  EXPECT_EQ(run_program(*program), 0);
  EXPECT_EQ(machine.idle_steps_left(), 0u);
}

}  // namespace
}  // namespace kib
