// SPDX-License-Identifier: MIT
#include "export/adler32.h"

#include <zlib.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kib {
namespace {

constexpr std::uint32_t kModulus = 65521;

#if defined(__SSE2__)
// Bytes summed before the sums are reduced; the 32-bit lanes below stay far from overflowing.
constexpr std::size_t kRunBytes = 4096;
constexpr std::size_t kLanes = 16;

std::uint32_t horizontal_sum(__m128i v) {
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0x4E));
  v = _mm_add_epi32(v, _mm_shuffle_epi32(v, 0xB1));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(v));
}

// Over n bytes b[0..n), the first sum grows by the bytes, the second by n times the first and
// by each byte weighted by how many bytes remain from it to the end. In blocks of 16 bytes: the
// sum of the blocks before each block, times 16, plus each block's bytes weighted 16 down to 1.
void add_run(const std::uint8_t* bytes, std::size_t blocks, std::uint64_t& first,
             std::uint64_t& second) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i high_weights = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i low_weights = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  __m128i sum = zero;          // the bytes so far, in two 64-bit lanes
  __m128i sums_before = zero;  // the running sum, added up before each block
  __m128i weighted = zero;
  for (std::size_t block = 0; block < blocks; ++block) {
    const __m128i data = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + kLanes * block));
    sums_before = _mm_add_epi32(sums_before, sum);
    sum = _mm_add_epi32(sum, _mm_sad_epu8(data, zero));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(data, zero), high_weights));
    weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(data, zero), low_weights));
  }
  const std::uint64_t n = kLanes * blocks;
  second +=
      n * first + kLanes * std::uint64_t{horizontal_sum(sums_before)} + horizontal_sum(weighted);
  first += horizontal_sum(sum);
  first %= kModulus;
  second %= kModulus;
}
#endif

}  // namespace

std::uint32_t adler32_update(std::uint32_t adler, std::span<const std::uint8_t> bytes) {
#if defined(__SSE2__)
  std::uint64_t first = adler & 0xFFFF;
  std::uint64_t second = adler >> 16;
  while (bytes.size() >= kLanes) {
    const std::size_t run = std::min(bytes.size(), kRunBytes) / kLanes;
    add_run(bytes.data(), run, first, second);
    bytes = bytes.subspan(run * kLanes);
  }
  for (const std::uint8_t byte : bytes) {
    first += byte;
    second += first;
  }
  return static_cast<std::uint32_t>((second % kModulus) << 16 | (first % kModulus));
#else
  return static_cast<std::uint32_t>(adler32_z(adler, bytes.data(), bytes.size()));
#endif
}

}  // namespace kib
