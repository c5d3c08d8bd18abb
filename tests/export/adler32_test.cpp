// SPDX-License-Identifier: MIT
// The Adler-32 checksum against zlib's, over lengths around its blocks and sums that overflow.
#include "export/adler32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace kib {
namespace {

// Compares adler32_update with zlib's adler32_z on named inputs, each summed in one call and again
// with the sum carried from call to call.
struct AdlerCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The seed alone fixes the bytes, so a failing case repeats on the next run.
std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

std::vector<AdlerCase> adler_cases() {
  // Over 2^20 bytes of 0xFF the second sum would reach about 1.4e14, far past 32 bits, unless
  // reduced modulo 65521 on the way.
  std::vector<AdlerCase> cases = {{"Empty", {}},
                                  {"AllOnes1MB", std::vector<std::uint8_t>(1 << 20, 0xFF)},
                                  {"Zeros100000", std::vector<std::uint8_t>(100000, 0)}};
  for (const std::size_t n :
       {1, 15, 16, 17, 31, 32, 33, 48, 4095, 4096, 4097, 5552, 65537, 1000003}) {
    cases.push_back({"Random" + std::to_string(n), random_bytes(n, static_cast<std::uint32_t>(n))});
  }
  return cases;
}

class Adler32 : public testing::TestWithParam<AdlerCase> {};

// In the widest units this processor has and in SSE2's.
TEST_P(Adler32, IsZlibsWholeAndInPieces) {
  const std::vector<std::uint8_t>& bytes = GetParam().bytes;
  const auto zlib_sum = static_cast<std::uint32_t>(adler32_z(1, bytes.data(), bytes.size()));
  for (const AdlerUnits units : {AdlerUnits::kWidest, AdlerUnits::kSse2}) {
    EXPECT_EQ(adler32_update(kAdlerStart, bytes, units), zlib_sum);
    std::uint32_t pieces = kAdlerStart;
    std::span<const std::uint8_t> rest(bytes);
    // Pieces grow as 1, 4, 13, 40, the last cut to what is left: 17 bytes go as 1, 4 and 12. Empty
    // data skips the loop, so kAdlerStart itself must match.
    for (std::size_t piece = 1; !rest.empty(); piece = piece * 3 + 1) {
      const std::size_t n = std::min(piece, rest.size());
      pieces = adler32_update(pieces, rest.first(n), units);
      rest = rest.subspan(n);
    }
    EXPECT_EQ(pieces, zlib_sum);
  }
}

INSTANTIATE_TEST_SUITE_P(Data, Adler32, testing::ValuesIn(adler_cases()),
                         [](const testing::TestParamInfo<AdlerCase>& param) {
                           // gtest needs these names unique, so a length listed twice would clash.
                           return param.param.name;
                         });

}  // namespace
}  // namespace kib
