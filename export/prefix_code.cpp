// SPDX-License-Identifier: MIT
#include "export/prefix_code.h"

#include <algorithm>
#include <array>

namespace kib {
namespace {

// A symbol that occurs, with its frequency in the high bits, so that leaves sort by frequency
// and then by symbol as plain numbers.
struct Leaf {
  std::uint64_t key;
  std::uint32_t freq() const { return static_cast<std::uint32_t>(key >> 16); }
  std::uint16_t symbol() const { return static_cast<std::uint16_t>(key); }
};
Leaf leaf_of(std::uint32_t freq, std::size_t symbol) {
  return {std::uint64_t{freq} << 16 | symbol};
}

// The leaves of a code, and the depths of its tree, in room for the largest alphabet: no
// allocation.
struct Tree {
  std::array<Leaf, kMostSymbols> leaves;
  std::size_t count = 0;
  std::array<int, kMostSymbols> depths;
};

// The symbols that occur, rarest first (equal ones in symbol order), at least two of them.
void leaves_by_frequency(std::span<const std::uint32_t> freqs, Tree& tree) {
  tree.count = 0;
  for (std::size_t s = 0; s < freqs.size(); ++s) {
    if (freqs[s] != 0) tree.leaves[tree.count++] = leaf_of(freqs[s], s);
  }
  for (std::size_t s = 0; s < freqs.size() && tree.count < 2; ++s) {
    if (freqs[s] == 0) tree.leaves[tree.count++] = leaf_of(0, s);
  }
  std::sort(tree.leaves.begin(), tree.leaves.begin() + static_cast<std::ptrdiff_t>(tree.count),
            [](const Leaf& a, const Leaf& b) { return a.key < b.key; });
}

// The depth of each leaf in a Huffman tree over the leaves (sorted by frequency), built with two
// queues: the leaves, and the inner nodes, which are made in order of weight.
void huffman_depths(Tree& tree) {
  const std::size_t n = tree.count;
  std::array<std::uint64_t, kMostSymbols> inner_weight;
  std::array<std::size_t, kMostSymbols> inner_parent;
  std::array<std::size_t, kMostSymbols> leaf_parent;
  std::size_t next_leaf = 0;
  std::size_t next_inner = 0;
  // Takes the lighter of the two queues' fronts; sets its parent to `parent`.
  const auto take = [&](std::size_t parent) {
    if (next_leaf < n &&
        (next_inner >= parent || tree.leaves[next_leaf].freq() <= inner_weight[next_inner])) {
      leaf_parent[next_leaf] = parent;
      return std::uint64_t{tree.leaves[next_leaf++].freq()};
    }
    inner_parent[next_inner] = parent;
    return inner_weight[next_inner++];
  };
  for (std::size_t node = 0; node + 1 < n; ++node) {
    const std::uint64_t first = take(node);
    inner_weight[node] = first + take(node);
  }
  std::array<int, kMostSymbols> inner_depth;
  inner_depth[n - 2] = 0;
  for (std::size_t node = n - 1; node-- > 1;) {
    inner_depth[node - 1] = inner_depth[inner_parent[node - 1]] + 1;
  }
  for (std::size_t i = 0; i < n; ++i) tree.depths[i] = inner_depth[leaf_parent[i]] + 1;
}

// How many leaves get each length up to max_bits: the Huffman depths, the deeper ones cut to
// max_bits, then, while the code is over-full, a leaf above the deepest level is moved down one
// level together with one leaf of that deepest level, which makes it one slot less full.
std::array<std::size_t, kMaxCodeBits + 1> counts_per_length(std::span<const int> depths,
                                                            int max_bits) {
  std::array<std::size_t, kMaxCodeBits + 1> count{};
  std::uint64_t slots = 0;  // in units of 2^-max_bits of the whole code space
  for (const int depth : depths) {
    const int length = std::min(depth, max_bits);
    ++count[length];
    slots += std::uint64_t{1} << (max_bits - length);
  }
  for (; slots > (std::uint64_t{1} << max_bits); --slots) {
    int bits = max_bits - 1;
    while (count[bits] == 0) --bits;
    --count[bits];
    count[bits + 1] += 2;
    --count[max_bits];
  }
  return count;
}

// Each byte with its bits in the other order.
constexpr std::array<std::uint32_t, 256> kReversedBytes = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    for (int bit = 0; bit < 8; ++bit) table[byte] |= ((byte >> bit) & 1) << (7 - bit);
  }
  return table;
}();

}  // namespace

void limited_code_lengths(std::span<const std::uint32_t> freqs, int max_bits,
                          std::span<std::uint8_t> lengths) {
  std::fill(lengths.begin(), lengths.end(), std::uint8_t{0});
  if (freqs.size() < 2) {
    if (!freqs.empty()) lengths[0] = 1;
    return;
  }
  Tree tree;
  leaves_by_frequency(freqs, tree);
  huffman_depths(tree);
  const auto count = counts_per_length(std::span(tree.depths).first(tree.count), max_bits);
  // The rarest symbols take the longest codes.
  std::size_t leaf = 0;
  for (int length = max_bits; length >= 1; --length) {
    for (std::size_t i = 0; i < count[length]; ++i) {
      lengths[tree.leaves[leaf++].symbol()] = static_cast<std::uint8_t>(length);
    }
  }
}

void canonical_codes(std::span<const std::uint8_t> lengths, std::span<std::uint16_t> codes) {
  std::array<std::uint32_t, kMaxCodeBits + 1> per_length{};
  for (const std::uint8_t length : lengths) ++per_length[length];
  per_length[0] = 0;  // symbols of length 0 have no code
  // The first code of each length: shorter codes come first, and each length in symbol order.
  std::array<std::uint32_t, kMaxCodeBits + 1> next{};
  for (int bits = 1; bits <= kMaxCodeBits; ++bits) {
    next[bits] = (next[bits - 1] + per_length[bits - 1]) << 1;
  }
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    const int length = lengths[s];
    if (length == 0) {
      codes[s] = 0;
      continue;
    }
    const std::uint32_t code = next[length]++;
    const std::uint32_t reversed = kReversedBytes[code & 0xFF] << 8 | kReversedBytes[code >> 8];
    codes[s] = static_cast<std::uint16_t>(reversed >> (16 - length));
  }
}

}  // namespace kib
