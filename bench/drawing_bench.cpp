// SPDX-License-Identifier: MIT
// Drawing throughput: files drawn through the viewer's byte loop on the in-memory machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/colour_art.h"
#include "console/memory/memory_console.h"
#include "console/memory/memory_disk.h"
#include "console/translate/translating_files.h"
#include "formats/code_readers.h"
#include "shell/shell.h"
#include "shell/viewer.h"

namespace {

constexpr std::size_t kStreamBytes = 4 * 1024 * 1024;

std::string plain_text() {
  const std::string line = "The quick brown fox jumps over the lazy dog, again and again.\r\n";
  std::string text;
  while (text.size() < kStreamBytes) text += line;
  return text;
}

// Colour art with cursor moves and the odd cleared screen.
std::string colour_art() {
  kib_bench::ArtDice dice(2026);
  std::string art;
  while (art.size() < kStreamBytes) {
    kib_bench::append_colour_line(art, dice);
    if (dice.next(20) == 0) art += "\x1b[2J\x1b[H";
    if (dice.next(10) == 0)
      art += "\x1b[" + std::to_string(1 + dice.next(25)) + ";" + std::to_string(1 + dice.next(80)) +
             "H";
  }
  return art;
}

// A PCBoard screen: runs of text, each in a colour of its own, in lines of about 80.
std::string pcboard_screen() {
  kib_bench::ArtDice dice(2026);
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string screen;
  while (screen.size() < kStreamBytes) {
    for (int column = 0; column < 80;) {
      const int run = 1 + dice.next(12);
      screen += "@X";
      screen += kHex[dice.next(8)];
      screen += kHex[dice.next(16)];
      screen.append(static_cast<std::size_t>(run), static_cast<char>(0xB0 + dice.next(4)));
      column += run;
    }
    screen += "\r\n";
  }
  return screen;
}

// The ANSI text the PCBoard reader makes of `screen`.
std::string ansi_of_pcboard(const std::string& screen) {
  kib::PcboardReader reader;
  std::vector<std::uint8_t> ansi;
  reader.feed({reinterpret_cast<const std::uint8_t*>(screen.data()), screen.size()}, ansi);
  reader.finish(ansi);
  return {ansi.begin(), ansi.end()};
}

// The disk's files as the program reads them: as they are, or through the translating service.
std::unique_ptr<kib::DosFiles> served(kib::MemoryDisk* disk, bool translated) {
  std::unique_ptr<kib::DosFiles> files(disk);
  if (!translated) return files;
  return std::make_unique<kib::TranslatingFiles>(std::move(files));
}

// With `shortcuts` off every byte goes the ordinary way: the two side by side show what the
// loop's bursts gain. With `translated` the file is read through the translating service, as
// kibview and kibrender read every file.
template <bool kShortcuts>
void draw_stream(benchmark::State& state, const std::string& content, bool translated = false,
                 const char* name = "ART.ANS") {
  auto* disk = new kib::MemoryDisk;
  disk->add_file(name, content);
  kib::MemoryConsole machine({}, served(disk, translated));
  kib::Console console = machine.console();
  auto program = std::make_unique<kib::Program>(console);
  kib::acquire_scrollback(*program);
  kib::set_text(program->shell.FileName, name);
  for (auto _ : state) {
    kib::draw_file<kShortcuts>(*program);
    kib::close_view_file(*program);
    benchmark::DoNotOptimize(program->page().data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * content.size()));
}

void BM_DrawPlainText(benchmark::State& state) {
  draw_stream<true>(state, plain_text());
}
void BM_DrawColourArt(benchmark::State& state) {
  draw_stream<true>(state, colour_art());
}
void BM_DrawColourArtThroughTheTranslatingService(benchmark::State& state) {
  draw_stream<true>(state, colour_art(), true);
}
// A PCBoard screen read through the translating service, against the ANSI it becomes drawn
// from a file of its own.
void BM_DrawPcboardTranslated(benchmark::State& state) {
  draw_stream<true>(state, pcboard_screen(), true, "ART.PCB");
}
void BM_DrawPcboardAsItsAnsi(benchmark::State& state) {
  draw_stream<true>(state, ansi_of_pcboard(pcboard_screen()));
}
void BM_DrawPlainTextByteByByte(benchmark::State& state) {
  draw_stream<false>(state, plain_text());
}
void BM_DrawColourArtByteByByte(benchmark::State& state) {
  draw_stream<false>(state, colour_art());
}

BENCHMARK(BM_DrawPlainText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPlainTextByteByByte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawColourArt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawColourArtByteByByte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawColourArtThroughTheTranslatingService)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPcboardTranslated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawPcboardAsItsAnsi)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
