// SPDX-License-Identifier: MIT
// The file list over a directory of 10,000 files: both search passes as the list makes them
// (count everything, then store up to 5,461 names), and the open of an alias afterwards. Then
// the whole file list over 100,000 scanner-style names that share their first characters,
// beside reading and sorting the same directory's names alone (what `ls -U | sort` costs),
// measured in the same run so that their ratio says what the DOS names add.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "console/host/directory_listing.h"
#include "console/host/host_files.h"
#include "console/host/unique_fd.h"
#include "console/memory/memory_console.h"
#include "picklist/picklist.h"
#include "shell/program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10'000;
constexpr int kManyFiles = 100'000;
constexpr std::size_t kStoredNames = 5'461;  // the most a 65,535-byte name table holds
constexpr std::size_t kRecordBytes = 12;

// A temporary directory of `count` empty files named by their number in `format`, made the
// current directory while it lives. "P0000001.ANS" names are already 8.3; long ones need
// aliases, many on the same basis or with a common start.
struct NameFormat {
  const char* before;
  int digits;  // of the number, with leading zeros
  const char* after;
};

class Directory {
 public:
  Directory(NameFormat format, int count) : count_(count) {
    std::string pattern = (fs::temp_directory_path() / "kib-host-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    for (int n = 0; n < count; ++n) {
      std::array<char, 64> name{};
      std::snprintf(name.data(), name.size(), "%s%0*d%s", format.before, format.digits, n,
                    format.after);
      const kib::UniqueFd fd(::open((path_ / name.data()).c_str(), O_CREAT | O_WRONLY, 0644));
      if (!fd.valid()) std::abort();
    }
  }
  ~Directory() { fs::remove_all(path_); }
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  const fs::path& path() const { return path_; }
  int count() const { return count_; }

 private:
  fs::path path_;
  int count_;
};

// Runs in `directory` and goes back where it was afterwards.
class InDirectory {
 public:
  explicit InDirectory(const fs::path& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~InDirectory() { fs::current_path(previous_); }
  InDirectory(const InDirectory&) = delete;
  InDirectory& operator=(const InDirectory&) = delete;

 private:
  fs::path previous_;
};

std::size_t count_pass(kib::HostFiles& files) {
  std::size_t found = 0;
  for (kib::DosError e = files.find_first("*.*", 0); e == kib::dos_error::kNone;
       e = files.find_next()) {
    ++found;
  }
  return found;
}

void store_pass(kib::HostFiles& files, std::size_t limit, std::vector<char>& table) {
  table.clear();
  std::size_t stored = 0;
  for (kib::DosError e = files.find_first("*.*", 0); e == kib::dos_error::kNone && stored < limit;
       e = files.find_next()) {
    const auto& name = files.transfer_area().name;
    table.insert(table.end(), name.begin(), name.begin() + kRecordBytes);
    ++stored;
  }
}

void file_list_passes(benchmark::State& state, const Directory& directory) {
  const InDirectory here(directory.path());
  kib::HostFiles files;
  std::vector<char> table;
  for (auto _ : state) {
    const std::size_t found = count_pass(files);
    store_pass(files, std::min(found, kStoredNames), table);
    benchmark::DoNotOptimize(table.data());
    if (found != static_cast<std::size_t>(directory.count())) {
      state.SkipWithError("the directory does not list whole");
    }
  }
}

// The name in the middle of the list, as the user would pick it.
std::string middle_name(kib::HostFiles& files) {
  std::size_t at = 0;
  for (kib::DosError e = files.find_first("*.*", 0); e == kib::dos_error::kNone;
       e = files.find_next(), ++at) {
    if (at == kStoredNames / 2) return files.transfer_area().name.data();
  }
  return {};
}

void open_and_close(benchmark::State& state, kib::HostFiles& files, const std::string& name) {
  std::uint16_t handle = 0;
  if (files.open(name.c_str(), kib::kReadAccess, handle) != kib::dos_error::kNone) {
    state.SkipWithError("the chosen name does not open");
    return;
  }
  files.close(handle);
}

// After the list: the alias is found in the listing the search left behind.
void open_after_listing(benchmark::State& state, const Directory& directory) {
  const InDirectory here(directory.path());
  kib::HostFiles files;
  const std::string name = middle_name(files);
  count_pass(files);
  for (auto _ : state) open_and_close(state, files, name);
  state.SetLabel(name);
}

// With no list before it: the directory is read to resolve the alias.
void open_without_listing(benchmark::State& state, const Directory& directory) {
  const InDirectory here(directory.path());
  std::string name;
  {
    kib::HostFiles files;
    name = middle_name(files);
  }
  for (auto _ : state) {
    kib::HostFiles files;
    open_and_close(state, files, name);
  }
  state.SetLabel(name);
}

// The whole file list as the user first meets it, on a machine just started: the directory
// read, both passes, the name table, the box and the first screenful of names; ESC is already
// waiting, so the list closes at once.
void file_list_opens(benchmark::State& state, const Directory& directory) {
  const InDirectory here(directory.path());
  kib::Text mask{};
  kib::set_text(mask, "*.*");
  kib::Text name{};
  kib::KeyWord key = 0;
  for (auto _ : state) {
    kib::MemoryConsole machine({}, std::make_unique<kib::HostFiles>());
    kib::Console console = machine.console();
    auto program = std::make_unique<kib::Program>(console);
    kib::PickContext picks = program->pick_context();
    machine.press(kib::keys::kEscape);
    kib::pickf(picks, mask, 0, 0, 32, name, key);
    if (key != kib::pick_key::kEscape) state.SkipWithError("the file list did not open");
  }
}

void read_listing(benchmark::State& state, const Directory& directory) {
  const kib::UniqueFd fd(::open(directory.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (auto _ : state) {
    const auto listing = kib::DirectoryListing::read(fd.get());
    benchmark::DoNotOptimize(listing.get());
  }
}

// The peer: the directory's names read and sorted, nothing more.
void read_and_sort_names(benchmark::State& state, const Directory& directory) {
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const Directory short_names({"P", 7, ".ANS"}, kFiles);
  const Directory long_names({"long picture number ", 5, ".ans"}, kFiles);
  for (const auto& [label, directory] :
       {std::pair{"short_names", &short_names}, std::pair{"long_names", &long_names}}) {
    const std::string suffix = std::string("/") + label;
    benchmark::RegisterBenchmark(("FileListPasses" + suffix).c_str(), [directory](
                                                                          benchmark::State& s) {
      file_list_passes(s, *directory);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("OpenAfterListing" + suffix).c_str(), [directory](
                                                                            benchmark::State& s) {
      open_after_listing(s, *directory);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("OpenWithoutListing" + suffix).c_str(), [directory](
                                                                              benchmark::State& s) {
      open_without_listing(s, *directory);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FileListOpens" + suffix).c_str(), [directory](
                                                                         benchmark::State& s) {
      file_list_opens(s, *directory);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("ReadListing" + suffix).c_str(), [directory](
                                                                       benchmark::State& s) {
      read_listing(s, *directory);
    })->Unit(benchmark::kMillisecond);
  }
  const Directory prefixed({"", 8, "_scan.ans"}, kManyFiles);
  benchmark::RegisterBenchmark("ReadListing/100000_prefixed", [&prefixed](benchmark::State& s) {
    read_listing(s, prefixed);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FileListPasses/100000_prefixed", [&prefixed](benchmark::State& s) {
    file_list_passes(s, prefixed);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("FileListOpens/100000_prefixed", [&prefixed](benchmark::State& s) {
    file_list_opens(s, prefixed);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("ReadAndSortNames/100000_prefixed", [&prefixed](
                                                                       benchmark::State& s) {
    read_and_sort_names(s, prefixed);
  })->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
