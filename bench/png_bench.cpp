// SPDX-License-Identifier: MIT
// The PNG writer over a picture of real size: 400 rows of shaded bands and blocks in changing
// colours (about a 100 KB art file), at 8- and 9-pixel cells. The converter's own speed
// against ansilove is measured by bench/compare_converters.py.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "export/pixel_rows.h"
#include "export/png_writer.h"
#include "export/psf_font.h"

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

void BM_WritePng(benchmark::State& state) {
  const kib::FontLoad font =
      kib::load_psf_font(kib::kDefaultFontPaths[0], kib::GlyphOrder::kByCode);
  if (!font.font) {
    state.SkipWithError("no console-data font");
    return;
  }
  const kib::Picture picture = banded_picture(400);
  const kib::PixelRows pixels(picture, *font.font, {static_cast<int>(state.range(0)), 1});
  std::FILE* sink = std::fopen("/dev/null", "wb");
  for (auto _ : state) benchmark::DoNotOptimize(kib::write_png(pixels, sink));
  std::fclose(sink);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * pixels.height() * pixels.scanline_bytes()));
}

BENCHMARK(BM_WritePng)->Arg(8)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
