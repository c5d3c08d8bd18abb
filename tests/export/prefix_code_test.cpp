// SPDX-License-Identifier: MIT
// Prefix codes of limited length: complete, within their limit, and canonical.
#include "export/prefix_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kib {
namespace {

struct CodeCase {
  std::string name;
  std::vector<std::uint32_t> freqs;
  int max_bits;
};

std::vector<std::uint32_t> fibonacci(std::size_t n) {
  std::vector<std::uint32_t> freqs = {1, 1};
  while (freqs.size() < n) freqs.push_back(freqs[freqs.size() - 1] + freqs[freqs.size() - 2]);
  return freqs;
}

std::vector<std::uint32_t> random_freqs(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint32_t> freqs(n);
  for (auto& f : freqs) f = rng() % 3 == 0 ? 0 : rng() % (1u << (rng() % 20));
  return freqs;
}

std::vector<CodeCase> code_cases() {
  return {
      {"NoSymbolUsed", std::vector<std::uint32_t>(30, 0), 15},
      {"OneSymbolUsed", {0, 0, 7, 0, 0}, 15},
      {"OneSymbolUsedFirst", {5, 0, 0}, 15},
      {"TwoSymbols", {3, 9}, 15},
      {"Uniform286", std::vector<std::uint32_t>(286, 4), 15},
      // Fibonacci frequencies give a Huffman tree as deep as it has symbols.
      {"Fibonacci30LimitedTo15", fibonacci(30), 15},
      {"Fibonacci19LimitedTo7", fibonacci(19), 7},
      {"Skewed286",
       [] {
         std::vector<std::uint32_t> f(286, 1);
         f[0] = 1u << 30;
         f[256] = 1;
         return f;
       }(),
       15},
      {"Random286", random_freqs(286, 1), 15},
      {"Random30", random_freqs(30, 2), 15},
      {"Random19", random_freqs(19, 3), 7},
  };
}

class LimitedCodeLengths : public testing::TestWithParam<CodeCase> {};

// The code is complete (its Kraft sum is exactly one), no longer than the limit, gives every
// symbol that occurs a code and, with two or more symbols occurring, none to the others.
TEST_P(LimitedCodeLengths, AreCompleteWithinTheLimit) {
  const CodeCase& c = GetParam();
  std::vector<std::uint8_t> lengths(c.freqs.size(), 99);
  limited_code_lengths(c.freqs, c.max_bits, lengths);
  std::uint64_t kraft = 0;
  std::size_t used = 0;
  std::size_t coded = 0;
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    ASSERT_LE(lengths[s], c.max_bits) << s;
    if (c.freqs[s] != 0) {
      ++used;
      EXPECT_GT(lengths[s], 0) << s;
    }
    if (lengths[s] != 0) {
      ++coded;
      kraft += std::uint64_t{1} << (c.max_bits - lengths[s]);
    }
  }
  EXPECT_EQ(kraft, std::uint64_t{1} << c.max_bits);
  EXPECT_EQ(coded, std::max<std::size_t>(used, 2));
}

// A more frequent symbol never has a longer code than a rarer one.
TEST_P(LimitedCodeLengths, FollowTheFrequencies) {
  const CodeCase& c = GetParam();
  std::vector<std::uint8_t> lengths(c.freqs.size());
  limited_code_lengths(c.freqs, c.max_bits, lengths);
  for (std::size_t a = 0; a < lengths.size(); ++a) {
    for (std::size_t b = 0; b < lengths.size(); ++b) {
      if (c.freqs[a] > c.freqs[b] && c.freqs[b] != 0) {
        EXPECT_LE(lengths[a], lengths[b]) << a << " " << b;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Frequencies, LimitedCodeLengths, testing::ValuesIn(code_cases()),
                         [](const testing::TestParamInfo<CodeCase>& param) {
                           return param.param.name;
                         });

std::string bits_of(std::uint16_t reversed, int length) {
  std::string bits;
  for (int bit = 0; bit < length; ++bit) bits += (reversed >> bit & 1) != 0 ? '1' : '0';
  return bits;
}

// The example of the deflate format's description: lengths (3, 3, 3, 3, 3, 2, 4, 4) give the
// codes 010, 011, 100, 101, 110, 00, 1110, 1111, here with their bits in the order they are sent.
TEST(CanonicalCodes, AreTheFormatsOwnExample) {
  const std::vector<std::uint8_t> lengths = {3, 3, 3, 3, 3, 2, 4, 4};
  std::vector<std::uint16_t> codes(lengths.size());
  canonical_codes(lengths, codes);
  const std::vector<std::string> expected = {"010", "011", "100",  "101",
                                             "110", "00",  "1110", "1111"};
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    EXPECT_EQ(bits_of(codes[s], lengths[s]), expected[s]) << s;
  }
}

// Over lengths of every kind, no code is the start of another.
TEST(CanonicalCodes, AreFreeOfPrefixes) {
  for (const CodeCase& c : code_cases()) {
    std::vector<std::uint8_t> lengths(c.freqs.size());
    limited_code_lengths(c.freqs, c.max_bits, lengths);
    std::vector<std::uint16_t> codes(lengths.size());
    canonical_codes(lengths, codes);
    for (std::size_t a = 0; a < lengths.size(); ++a) {
      for (std::size_t b = 0; b < lengths.size(); ++b) {
        if (a == b || lengths[a] == 0 || lengths[b] == 0 || lengths[a] > lengths[b]) continue;
        const std::string shorter = bits_of(codes[a], lengths[a]);
        EXPECT_NE(bits_of(codes[b], lengths[b]).substr(0, shorter.size()), shorter)
            << c.name << " " << a << " " << b;
      }
    }
  }
}

}  // namespace
}  // namespace kib
