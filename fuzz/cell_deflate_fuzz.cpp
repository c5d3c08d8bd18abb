// SPDX-License-Identifier: MIT
// Scanlines of any kind through the cell picture encoder, then inflated by zlib: the stream must
// be a zlib stream of exactly those bytes. The first bytes choose the geometry, how often the
// rest is repeated (so that matches run long and the window slides) and the pieces it comes in.
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "export/cell_deflate.h"

namespace {

constexpr std::size_t kHeaderBytes = 8;

std::size_t two_bytes(const std::uint8_t* at) {
  return std::size_t{at[0]} | std::size_t{at[1]} << 8;
}

std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t size) {
  std::vector<std::uint8_t> out(size + 1);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) std::abort();
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_in != 0) std::abort();
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return 0;
  const kib::CellGeometry geometry = {
      .line_bytes = two_bytes(data) % 9000,
      .cell_bits = std::size_t{data[2]},
      .line_repeat = std::size_t{data[3]} % 5,
      .glyph_lines = std::size_t{data[4]} % 70,
  };
  const std::size_t repeats = 1 + data[5] % 64;
  const std::size_t piece = 1 + two_bytes(data + 6) % 4096;
  const std::span<const std::uint8_t> unit(data + kHeaderBytes, size - kHeaderBytes);
  std::vector<std::uint8_t> input;
  for (std::size_t i = 0; i < repeats; ++i) {
    input.insert(input.end(), unit.begin(), unit.end());
    // Each repeat a little different, as the rows of a picture are.
    if (!input.empty()) input[input.size() / 2] ^= static_cast<std::uint8_t>(i);
  }
  std::vector<std::uint8_t> stream;
  kib::CellDeflate deflate(geometry, [&stream](std::span<const std::uint8_t> bytes) {
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  });
  for (std::size_t at = 0; at < input.size(); at += piece) {
    deflate.add(std::span(input).subspan(at, std::min(piece, input.size() - at)));
  }
  deflate.finish();
  if (inflated(stream, input.size()) != input) std::abort();
  return 0;
}
