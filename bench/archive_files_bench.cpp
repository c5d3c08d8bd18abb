// SPDX-License-Identifier: MIT
// Art packs against the same files unpacked on disk, side by side in one run: the file list
// of a ZIP pack of 2,000 small entries, and a 20 MB deflated entry read byte by byte and
// drawn. The ratios printed at the end compare CPU times of this run.
#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "bench/colour_art.h"
#include "console/archive/archive_files.h"
#include "console/host/host_files.h"
#include "console/memory/memory_console.h"
#include "picklist/picklist.h"
#include "shell/program.h"
#include "shell/shell.h"
#include "shell/viewer.h"
#include "support/pack_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSmallEntries = 2'000;
constexpr int kManyEntries = 100'000;
constexpr std::size_t kBigEntryBytes = 20 * 1024 * 1024;

// Colour art of `size` bytes.
std::string colour_art(std::size_t size, std::uint32_t seed) {
  kib_bench::ArtDice dice(seed);
  std::string art;
  while (art.size() < size) kib_bench::append_colour_line(art, dice);
  art.resize(size);
  return art;
}

// The same files twice: packed in a ZIP, and unpacked in a folder.
class Fixture {
 public:
  Fixture() {
    std::string pattern = (fs::temp_directory_path() / "kib-archive-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    fs::create_directories(root_ / "small/unpacked");
    fs::create_directories(root_ / "big/unpacked");
    std::vector<kib::test::PackMember> small;
    for (int n = 0; n < kSmallEntries; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "picture number %04d.ans", n);
      std::string art = colour_art(2'000, static_cast<std::uint32_t>(n));
      std::ofstream(root_ / "small/unpacked" / name, std::ios::binary) << art;
      small.push_back({std::string("group/") + name, std::move(art), false, false});
    }
    kib::test::write_pack(small_pack(), kib::test::PackFormat::kZip, small);
    std::string big = colour_art(kBigEntryBytes, 2026);
    std::ofstream(root_ / "big/unpacked/BIG.ANS", std::ios::binary) << big;
    kib::test::write_pack(big_pack(), kib::test::PackFormat::kZip,
                          {{"art/BIG.ANS", std::move(big), false, false}});
    std::vector<kib::test::PackMember> many;
    for (int n = 0; n < kManyEntries; ++n) {
      char name[64];
      std::snprintf(name, sizeof name, "art/%06d.ans", n);
      many.push_back({name, colour_art(200, static_cast<std::uint32_t>(n)), false, false});
    }
    std::ofstream(last_file(), std::ios::binary) << many.back().content;
    kib::test::write_pack(many_pack(), kib::test::PackFormat::kZip, many);
  }
  ~Fixture() { fs::remove_all(root_); }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  std::string small_pack() const { return (root_ / "small/pack.zip").string(); }
  fs::path small_folder() const { return root_ / "small/unpacked"; }
  std::string big_pack() const { return (root_ / "big/pack.zip").string(); }
  std::string big_file() const { return (root_ / "big/unpacked/BIG.ANS").string(); }
  std::string many_pack() const { return (root_ / "many.zip").string(); }
  std::string last_file() const { return (root_ / "LAST.ANS").string(); }

 private:
  fs::path root_;
};

const Fixture* fixture = nullptr;

std::unique_ptr<kib::ArchiveFiles> open_pack(const std::string& path) {
  kib::ArchiveFiles::Opened opened = kib::ArchiveFiles::open_pack(path);
  if (!opened.files) std::abort();
  return std::move(opened.files);
}

// The file list as the user meets it, from the service's making (a pack is read then) to the
// first screenful of names; ESC is already waiting, so the list closes at once.
void list_once(benchmark::State& state, std::unique_ptr<kib::DosFiles> files) {
  kib::MemoryConsole machine({}, std::move(files));
  kib::Console console = machine.console();
  auto program = std::make_unique<kib::Program>(console);
  kib::PickContext picks = program->pick_context();
  kib::Text mask{};
  kib::set_text(mask, "*.*");
  kib::Text name{};
  kib::KeyWord key = 0;
  machine.press(kib::keys::kEscape);
  kib::pickf(picks, mask, 0, 0, 32, name, key);
  if (key != kib::pick_key::kEscape) state.SkipWithError("the file list did not open");
}

void BM_FileList_Pack(benchmark::State& state) {
  for (auto _ : state) list_once(state, open_pack(fixture->small_pack()));
}

void BM_FileList_Disk(benchmark::State& state) {
  const fs::path previous = fs::current_path();
  fs::current_path(fixture->small_folder());
  for (auto _ : state) list_once(state, std::make_unique<kib::HostFiles>());
  fs::current_path(previous);
}

// Opens `name`, has `read` take every byte of it and say how many it took, and closes it; the
// run fails when the file does not open or a byte was missed.
template <typename Read>
void read_whole(benchmark::State& state, kib::DosFiles& files, const std::string& name, Read read) {
  std::uint16_t handle = 0;
  if (files.open(name.c_str(), kib::kReadAccess, handle) != kib::dos_error::kNone) {
    state.SkipWithError("cannot open");
    return;
  }
  const std::size_t size = read(handle);
  files.close(handle);
  if (size != kBigEntryBytes) state.SkipWithError("not every byte was read");
}

// One byte with a read request; false at the end or on a failure.
bool read_one_byte(kib::DosFiles& files, std::uint16_t handle, std::uint8_t& byte) {
  std::uint16_t got = 0;
  return files.read(handle, &byte, 1, got) == kib::dos_error::kNone && got == 1;
}

// Every byte of the file, one one-byte read at a time, as the byte loop takes them: from the
// read-ahead while it lasts, otherwise with a read request.
void read_every_byte(benchmark::State& state, kib::DosFiles& files, const std::string& name) {
  read_whole(state, files, name, [&files](std::uint16_t handle) {
    std::uint64_t sum = 0;
    std::size_t size = 0;
    for (;;) {
      std::uint8_t byte = 0;
      if (!files.read_ahead(handle, byte) && !read_one_byte(files, handle, byte)) break;
      sum += byte;
      ++size;
    }
    benchmark::DoNotOptimize(sum);
    return size;
  });
}

// Every byte of the file in reads of 16 KB: what the service costs beyond the decompressor,
// without the price of one call per byte that any file service pays.
void read_in_blocks(benchmark::State& state, kib::DosFiles& files, const std::string& name) {
  read_whole(state, files, name, [&files](std::uint16_t handle) {
    std::vector<std::uint8_t> buffer(16 * 1024);
    std::size_t size = 0;
    for (std::uint16_t got = 0;
         files.read(handle, buffer.data(), static_cast<std::uint16_t>(buffer.size()), got) ==
             kib::dos_error::kNone &&
         got > 0;) {
      size += got;
    }
    benchmark::DoNotOptimize(buffer.data());
    return size;
  });
}

void BM_ReadEntryInBlocks_Service(benchmark::State& state) {
  const auto files = open_pack(fixture->big_pack());
  for (auto _ : state) read_in_blocks(state, *files, "BIG.ANS");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigEntryBytes));
}

// Folds every byte of `bytes` into `seen`, eight at a time: the reader's own work kept small,
// so that what is measured is the service that hands the bytes out.
std::uint64_t fold(std::span<const std::uint8_t> bytes, std::uint64_t seen) {
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    seen ^= word;
  }
  for (; at < bytes.size(); ++at) seen ^= bytes[at];
  return seen;
}

// Every byte of the file as the byte loop takes them: through the read-ahead's span while it
// lasts, with a one-byte read request when it is empty.
void read_through_spans(benchmark::State& state, kib::DosFiles& files, const std::string& name) {
  read_whole(state, files, name, [&files](std::uint16_t handle) {
    std::uint64_t sum = 0;
    std::size_t size = 0;
    for (;;) {
      const std::span<const std::uint8_t> ahead = files.read_ahead_span(handle);
      if (!ahead.empty()) {
        sum = fold(ahead, sum);
        size += ahead.size();
        files.take_read_ahead(ahead.size());
        continue;
      }
      std::uint8_t byte = 0;
      if (!read_one_byte(files, handle, byte)) break;
      sum += byte;
      ++size;
    }
    benchmark::DoNotOptimize(sum);
    return size;
  });
}

void BM_ReadEntrySpans_Service(benchmark::State& state) {
  const auto files = open_pack(fixture->big_pack());
  for (auto _ : state) read_through_spans(state, *files, "BIG.ANS");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigEntryBytes));
}

void BM_ReadEntrySpans_Disk(benchmark::State& state) {
  kib::HostFiles files;
  for (auto _ : state) read_through_spans(state, files, fixture->big_file());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigEntryBytes));
}

void BM_ReadEntry_Service(benchmark::State& state) {
  const auto files = open_pack(fixture->big_pack());
  for (auto _ : state) read_every_byte(state, *files, "BIG.ANS");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigEntryBytes));
}

// libarchive's own read of the entry into a buffer: the decompressor alone.
void BM_ReadEntry_Libarchive(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(64 * 1024);
  for (auto _ : state) {
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    archive_entry* entry = nullptr;
    if (archive_read_open_filename(a, fixture->big_pack().c_str(), 64 * 1024) != ARCHIVE_OK ||
        archive_read_next_header(a, &entry) != ARCHIVE_OK) {
      state.SkipWithError("libarchive cannot read the pack");
    }
    std::size_t size = 0;
    for (la_ssize_t n; (n = archive_read_data(a, buffer.data(), buffer.size())) > 0;) {
      size += static_cast<std::size_t>(n);
    }
    benchmark::DoNotOptimize(buffer.data());
    archive_read_free(a);
    if (size != kBigEntryBytes) state.SkipWithError("not every byte was read");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigEntryBytes));
}

void BM_ReadEntry_Disk(benchmark::State& state) {
  kib::HostFiles files;
  for (auto _ : state) read_every_byte(state, files, fixture->big_file());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigEntryBytes));
}

// The drawing of the file through the viewer's byte loop, page pause off, at full speed.
void draw(benchmark::State& state, std::unique_ptr<kib::DosFiles> files, const std::string& name) {
  kib::MemoryConsole machine({}, std::move(files));
  kib::Console console = machine.console();
  auto program = std::make_unique<kib::Program>(console);
  kib::acquire_scrollback(*program);
  kib::set_text(program->shell.FileName, name);
  for (auto _ : state) {
    kib::draw_file(*program);
    kib::close_view_file(*program);
    benchmark::DoNotOptimize(program->page().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigEntryBytes));
}

// kibrender's way to name a long host path: the in-memory console opens the path itself.
void BM_DrawEntry_Pack(benchmark::State& state) {
  draw(state, open_pack(fixture->big_pack()), "BIG.ANS");
}

void BM_DrawEntry_Disk(benchmark::State& state) {
  const fs::path previous = fs::current_path();
  fs::current_path(fs::path(fixture->big_file()).parent_path());
  draw(state, std::make_unique<kib::HostFiles>(), "BIG.ANS");
  fs::current_path(previous);
}

// Opens the file, reads it to its end in 16 KB reads and closes it; false when it does not
// open.
bool open_and_read(kib::DosFiles& files, const std::string& name) {
  std::uint16_t handle = 0;
  if (files.open(name.c_str(), kib::kReadAccess, handle) != kib::dos_error::kNone) return false;
  std::vector<std::uint8_t> buffer(16 * 1024);
  for (std::uint16_t got = 0;
       files.read(handle, buffer.data(), static_cast<std::uint16_t>(buffer.size()), got) ==
           kib::dos_error::kNone &&
       got > 0;) {
  }
  files.close(handle);
  return true;
}

// What kibview does when the last entry of a 100,000-entry ZIP is chosen from its list, then
// the first one: each open is the first since the listing or lies before the last one read.
void BM_OpenLastEntry_Pack(benchmark::State& state) {
  const auto files = open_pack(fixture->many_pack());
  const std::vector<kib::PackEntry>& entries = files->entries();
  for (auto _ : state) {
    if (!open_and_read(*files, entries.back().path) ||
        !open_and_read(*files, entries.front().path)) {
      state.SkipWithError("cannot open");
    }
  }
  state.counters["passes"] = static_cast<double>(files->passes_from_start());
}

void BM_OpenLastEntry_Disk(benchmark::State& state) {
  kib::HostFiles files;
  for (auto _ : state) {
    if (!open_and_read(files, fixture->last_file()) ||
        !open_and_read(files, fixture->last_file())) {
      state.SkipWithError("cannot open");
    }
  }
}

BENCHMARK(BM_OpenLastEntry_Pack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenLastEntry_Disk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FileList_Pack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileList_Disk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntry_Service)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntryInBlocks_Service)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntrySpans_Service)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntrySpans_Disk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntry_Libarchive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntry_Disk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEntry_Pack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawEntry_Disk)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's CPU time per iteration, then prints the ratios of this run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        cpu_[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (cpu_.count("BM_OpenLastEntry_Pack") != 0) {
      std::printf("%-78s %6.2f\n", "last then first entry of 100,000 opened, ms (goal < 50 each)",
                  cpu_["BM_OpenLastEntry_Pack"] * 1e-3);
    }
    ratio("last then first entry of 100,000 opened, pack / disk", "BM_OpenLastEntry_Pack",
          "BM_OpenLastEntry_Disk");
    ratio("file list, pack / disk", "BM_FileList_Pack", "BM_FileList_Disk");
    ratio("20 MB entry as the byte loop reads it, service / libarchive alone (goal <= 1.2)",
          "BM_ReadEntrySpans_Service", "BM_ReadEntry_Libarchive");
    ratio("20 MB entry in one-byte reads, service / libarchive alone", "BM_ReadEntry_Service",
          "BM_ReadEntry_Libarchive");
    ratio("20 MB entry in 16 KB reads, service / libarchive alone", "BM_ReadEntryInBlocks_Service",
          "BM_ReadEntry_Libarchive");
    ratio("one-byte reads, pack less disk / libarchive alone", "BM_ReadEntry_Service",
          "BM_ReadEntry_Disk", "BM_ReadEntry_Libarchive");
    ratio("20 MB read, pack / disk", "BM_ReadEntry_Service", "BM_ReadEntry_Disk");
    ratio("20 MB drawn, pack / disk", "BM_DrawEntry_Pack", "BM_DrawEntry_Disk");
  }

 private:
  // (a - less) / b
  void ratio(const char* what, const std::string& a, const std::string& b,
             const std::string& less = {}) {
    if (cpu_.count(a) == 0 || cpu_.count(b) == 0 || cpu_[b] == 0) return;
    if (!less.empty() && cpu_.count(less) == 0) return;
    const double minus = less.empty() ? 0 : cpu_[less];
    std::printf("%-78s %6.2f\n", what, (cpu_[a] - minus) / cpu_[b]);
  }
  std::map<std::string, double> cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  kib::read_time_zone_once();
  const Fixture made;
  fixture = &made;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
