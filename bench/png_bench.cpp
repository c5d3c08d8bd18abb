// SPDX-License-Identifier: MIT
// The PNG writer over a picture of real size: 400 rows of shaded bands and blocks in changing
// colours (about a 100 KB art file), at 8- and 9-pixel cells, and its scanlines drawn alone;
// and the cell picture encoder beside zlib's deflate, as the writer used it before (level 3,
// chain 240, nice length 64, every match hashed), over the same scanlines, with the bytes each
// makes; and the animated image of a picture's two blinking phases beside the plain one. The
// converter's own speed against ansilove is measured by bench/compare_converters.py.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "export/cell_deflate.h"
#include "export/png_writer.h"
#include "pixels/pixel_rows.h"
#include "pixels/psf_font.h"

namespace {

kib::Picture banded_picture(std::size_t rows) {
  kib::Picture picture;
  std::uint32_t seed = 2026;
  const auto next = [&seed](std::uint32_t range) {
    seed = seed * 1664525 + 1013904223;
    return (seed >> 8) % range;
  };
  const std::uint8_t shades[] = {0x20, 0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDF};
  for (std::size_t row = 0; row < rows; ++row) {
    std::uint8_t attr = static_cast<std::uint8_t>(next(128));
    for (int col = 0; col < kib::kScreenCols; ++col) {
      if (next(6) == 0) attr = static_cast<std::uint8_t>(next(128));
      picture.cells.push_back(shades[(col / 6 + row / 3) % 7]);
      picture.cells.push_back(attr);
    }
  }
  return picture;
}

// The console-data font the pictures are drawn in; without it the benchmark is skipped.
std::optional<kib::FontLoad> console_font(benchmark::State& state) {
  kib::FontLoad font = kib::load_psf_font(kib::kDefaultFontPaths[0], kib::GlyphOrder::kByCode);
  if (font.font) return font;
  state.SkipWithError("no console-data font");
  return std::nullopt;
}

void BM_WritePng(benchmark::State& state) {
  const std::optional<kib::FontLoad> font = console_font(state);
  if (!font) return;
  const kib::Picture picture = banded_picture(400);
  const kib::PixelRows pixels(picture, *font->font, {static_cast<int>(state.range(0)), 1});
  std::FILE* sink = std::fopen("/dev/null", "wb");
  for (auto _ : state) benchmark::DoNotOptimize(kib::write_png(pixels, sink));
  std::fclose(sink);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * pixels.height() * pixels.scanline_bytes()));
}

BENCHMARK(BM_WritePng)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

// The drawing alone: every scanline of the same picture, one after another into one line.
void BM_DrawScanlines(benchmark::State& state) {
  const std::optional<kib::FontLoad> font = console_font(state);
  if (!font) return;
  const kib::Picture picture = banded_picture(400);
  const kib::PixelRows pixels(picture, *font->font, {static_cast<int>(state.range(0)), 1});
  std::vector<std::uint8_t> line(pixels.scanline_bytes());
  for (auto _ : state) {
    for (std::size_t y = 0; y < pixels.height(); ++y) pixels.scanline(y, line.data());
    benchmark::DoNotOptimize(line.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * pixels.height() * pixels.scanline_bytes()));
}

BENCHMARK(BM_DrawScanlines)->Arg(8)->Arg(9)->Unit(benchmark::kMicrosecond);

// The same picture with bit 7 set in every cell, as an animated image of its two blinking
// phases (every row blinks, so the second frame is the whole picture too): against
// BM_WritePng, what --blink costs at most.
void BM_WriteBlinkingPng(benchmark::State& state) {
  const std::optional<kib::FontLoad> font = console_font(state);
  if (!font) return;
  kib::Picture picture = banded_picture(400);
  for (std::size_t at = 1; at < picture.cells.size(); at += 2) picture.cells[at] |= 0x80;
  const kib::PixelLayout layout{static_cast<int>(state.range(0)), 1};
  const kib::PixelRows shown(picture, *font->font, layout);
  const kib::PixelRows hidden(picture, *font->font, layout, kib::BlinkPhase::kHidden);
  std::FILE* sink = std::fopen("/dev/null", "wb");
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        kib::write_two_frame_png(shown, hidden, {0, shown.height()}, kib::kBlinkPhaseDelay, sink));
  }
  std::fclose(sink);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * shown.height() * shown.scanline_bytes()));
}

BENCHMARK(BM_WriteBlinkingPng)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

// The picture's scanlines as the writer gives them, each after its filter byte.
struct Scanlines {
  std::size_t line_bytes;
  std::vector<std::uint8_t> data;
};

Scanlines banded_scanlines(const kib::Font& font) {
  const kib::Picture picture = banded_picture(400);
  const kib::PixelRows pixels(picture, font, {8, 1});
  Scanlines lines{1 + pixels.scanline_bytes(), {}};
  std::vector<std::uint8_t> line(lines.line_bytes);
  for (std::size_t y = 0; y < pixels.height(); ++y) {
    pixels.scanline(y, line.data() + 1);
    lines.data.insert(lines.data.end(), line.begin(), line.end());
  }
  return lines;
}

template <typename Deflate>
void deflate_bench(benchmark::State& state, Deflate deflate) {
  const std::optional<kib::FontLoad> font = console_font(state);
  if (!font) return;
  const Scanlines lines = banded_scanlines(*font->font);
  std::size_t out = 0;
  for (auto _ : state) out = deflate(lines);
  state.counters["out_bytes"] = static_cast<double>(out);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * lines.data.size()));
}

void BM_DeflateCells(benchmark::State& state) {
  deflate_bench(state, [](const Scanlines& lines) {
    std::size_t out = 0;
    kib::CellDeflate deflate({lines.line_bytes, 32, 1, 16},
                             [&out](std::span<const std::uint8_t> bytes) { out += bytes.size(); });
    for (std::size_t at = 0; at < lines.data.size(); at += lines.line_bytes) {
      deflate.add(std::span(lines.data).subspan(at, lines.line_bytes));
    }
    deflate.finish();
    return out;
  });
}

void BM_DeflateZlib(benchmark::State& state) {
  deflate_bench(state, [](const Scanlines& lines) {
    z_stream z{};
    deflateInit2(&z, 3, Z_DEFLATED, MAX_WBITS, MAX_MEM_LEVEL - 1, Z_DEFAULT_STRATEGY);
    deflateTune(&z, 8, 258, 64, 240);
    std::vector<std::uint8_t> out(1 << 16);
    std::size_t total = 0;
    std::vector<std::uint8_t> input = lines.data;
    z.next_in = input.data();
    z.avail_in = static_cast<uInt>(input.size());
    int result = Z_OK;
    while (result != Z_STREAM_END) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      result = deflate(&z, Z_FINISH);
      total += out.size() - z.avail_out;
    }
    deflateEnd(&z);
    return total;
  });
}

BENCHMARK(BM_DeflateCells)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateZlib)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
