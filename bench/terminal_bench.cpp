// SPDX-License-Identifier: MIT
// The terminal console's own costs: building frames from the page and decoding what the
// terminal sends.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/terminal/input_decoder.h"
#include "console/terminal/presenter.h"

namespace {

using kib::ColourDepth;
using kib::terminal::Presenter;

// The same seed gives the same page, so runs can be compared. Both bytes come from the upper half
// of a linear congruential generator, whose low bits repeat after short periods.
kib::TextPage art_page(std::uint32_t seed) {
  kib::TextPage page{};
  for (int cell = 0; cell < kib::kPageBytes; cell += 2) {
    seed = seed * 1664525 + 1013904223;
    // The remainder is 0 to 47, so characters run from 0xB0 to 0xDF: a top byte of 200 leaves 8
    // and gives 0xB8.
    page[cell] = static_cast<std::uint8_t>(0xB0 + (seed >> 24) % 48);
    page[cell + 1] = static_cast<std::uint8_t>(seed >> 16);
  }
  return page;
}

// Every cell different from the last frame: the most a frame can cost.
void BM_FrameOfAWholeNewPage(benchmark::State& state) {
  Presenter presenter(static_cast<ColourDepth>(state.range(0)), {25, 80});
  const kib::TextPage pages[] = {art_page(1), art_page(2)};
  std::size_t bytes = 0;
  int k = 0;
  for (auto _ : state) {
    std::string frame;
    // The toggle runs before the index is used, so the frames show pages 1, 0, 1 and so on, and no
    // page follows itself.
    presenter.present(pages[k ^= 1], {}, true, frame);
    bytes += frame.size();
    benchmark::DoNotOptimize(frame);
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOfAWholeNewPage)
    ->Arg(static_cast<int>(ColourDepth::kTrueColour))
    ->Arg(static_cast<int>(ColourDepth::k256))
    ->Arg(static_cast<int>(ColourDepth::k16));

// A page that scrolled by one row, as drawing a long file does between frames.
void BM_FrameAfterAScroll(benchmark::State& state) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  kib::TextPage page = art_page(3);
  std::string first;
  // Presented before the timed loop, so that the first timed frame already follows a full page.
  presenter.present(page, {}, true, first);
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The top row comes back at the bottom, so the page never runs out of content; the rotation is
    // timed along with the frame.
    std::rotate(page.begin(), page.begin() + kib::kRowBytes, page.end());
    std::string frame;
    presenter.present(page, {}, true, frame);
    bytes += frame.size();
  }
  state.counters["bytes/frame"] =
      benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameAfterAScroll);

// Nothing changed: what each idle wake-up pays.
void BM_FrameOfAnUnchangedPage(benchmark::State& state) {
  Presenter presenter(ColourDepth::kTrueColour, {25, 80});
  const kib::TextPage page = art_page(4);
  std::string frame;
  presenter.present(page, {}, true, frame);
  for (auto _ : state) {
    frame.clear();
    presenter.present(page, {}, true, frame);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(BM_FrameOfAnUnchangedPage);

// The repeated text is 32 bytes of letters, cursor and function keys, a carriage return and one
// SGR mouse report, so 128 whole copies make exactly 4096 bytes and no sequence is cut at the end.
void BM_DecodeKeysAndMouse(benchmark::State& state) {
  std::string input;
  while (input.size() < 4096) input += "ab\x1b[A\x1b[1;5C\x1bOP\x1b[<35;40;12M\x1b[15~\r";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(input.data());
  std::vector<kib::terminal::InputEvent> events;
  for (auto _ : state) {
    kib::terminal::InputDecoder decoder;
    events.clear();
    decoder.feed({bytes, input.size()}, events);
    benchmark::DoNotOptimize(events);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}
BENCHMARK(BM_DecodeKeysAndMouse);

}  // namespace

BENCHMARK_MAIN();
