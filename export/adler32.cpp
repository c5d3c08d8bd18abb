// SPDX-License-Identifier: MIT
#include "export/adler32.h"

#include <zlib.h>

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif
// AVX2 where glibc tells whether the processor has it, from what it found at start-up (no
// cpuid of our own); its header is C that only GCC's C++ takes.
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__)
#include <sys/platform/x86.h>
#define KIB_ADLER_AVX2 1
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

#if defined(KIB_ADLER_AVX2)
constexpr std::size_t kWideLanes = 32;

__attribute__((target("avx2"))) __m128i halves_added(__m256i v) {
  return _mm_add_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
}

// As add_run, 32 bytes a block, each weighted 32 down to 1.
__attribute__((target("avx2"))) void add_wide_run(const std::uint8_t* bytes, std::size_t blocks,
                                                  std::uint64_t& first, std::uint64_t& second) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i weights =
      _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14,
                       13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
  const __m256i ones = _mm256_set1_epi16(1);
  __m256i sum = zero;
  __m256i sums_before = zero;
  __m256i weighted = zero;
  for (std::size_t block = 0; block < blocks; ++block) {
    const __m256i data =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + kWideLanes * block));
    sums_before = _mm256_add_epi32(sums_before, sum);
    sum = _mm256_add_epi32(sum, _mm256_sad_epu8(data, zero));
    // Two weighted bytes side by side are at most 2 * 255 * 32, within a 16-bit lane.
    weighted =
        _mm256_add_epi32(weighted, _mm256_madd_epi16(_mm256_maddubs_epi16(data, weights), ones));
  }
  const std::uint64_t n = kWideLanes * blocks;
  second += n * first + kWideLanes * std::uint64_t{horizontal_sum(halves_added(sums_before))} +
            horizontal_sum(halves_added(weighted));
  first += horizontal_sum(halves_added(sum));
  first %= kModulus;
  second %= kModulus;
}

bool wide_units_usable() {
  return CPU_FEATURE_ACTIVE(AVX2);
}
#endif

}  // namespace

std::uint32_t adler32_update(std::uint32_t adler, std::span<const std::uint8_t> bytes,
                             [[maybe_unused]] AdlerUnits units) {
#if defined(__SSE2__)
  std::uint64_t first = adler & 0xFFFF;
  std::uint64_t second = adler >> 16;
#if defined(KIB_ADLER_AVX2)
  if (units == AdlerUnits::kWidest && wide_units_usable()) {
    while (bytes.size() >= kWideLanes) {
      const std::size_t run = std::min(bytes.size(), kRunBytes) / kWideLanes;
      add_wide_run(bytes.data(), run, first, second);
      bytes = bytes.subspan(run * kWideLanes);
    }
  }
#endif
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
