// SPDX-License-Identifier: MIT
// Drawing throughput: files drawn through the viewer's byte loop on the in-memory machine.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "bench/colour_art.h"
#include "console/memory/memory_console.h"
#include "console/memory/memory_disk.h"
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

// With `shortcuts` off every byte goes the ordinary way: the two side by side show what the
// loop's bursts gain.
template <bool kShortcuts>
void draw_stream(benchmark::State& state, const std::string& content) {
  auto* disk = new kib::MemoryDisk;
  disk->add_file("ART.ANS", content);
  kib::MemoryConsole machine({}, std::unique_ptr<kib::DosFiles>(disk));
  kib::Console console = machine.console();
  auto program = std::make_unique<kib::Program>(console);
  kib::acquire_scrollback(*program);
  kib::set_text(program->shell.FileName, "ART.ANS");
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

}  // namespace

BENCHMARK_MAIN();
