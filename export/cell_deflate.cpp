// SPDX-License-Identifier: MIT
#include "export/cell_deflate.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "export/adler32.h"
#include "export/prefix_code.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif
// AVX2 where glibc tells whether the processor has it, from what it found at start-up; its
// header is C that only GCC's C++ takes.
#if defined(__x86_64__) && defined(__GLIBC__) && !defined(__clang__)
#include <sys/platform/x86.h>
#define KIB_DEFLATE_AVX2 1
#endif

namespace kib {
namespace {

// The stream's data is kept in a window of this size, or larger where a scanline needs more room;
// when it is full, the last 32 KiB of what has been coded (as far as a match can reach back)
// move to its start.
constexpr std::size_t kWindowBytes = 128 * 1024;
constexpr std::size_t kReach = 32768;
// A match compares 16 bytes at a time and may read this far past the end of the data.
constexpr std::size_t kReadPast = 16;
// The bytes of a candidate compared first, all at once.
constexpr std::uint32_t kProbeBytes = 16;
constexpr std::uint32_t kMinMatch = 4;
constexpr std::uint32_t kMaxMatch = 258;
// A block's tokens: the colours, shades and shifts of a picture change from one part of it to
// the next, where a code of their own suits each part better. So a block is gathered
// kPartTokens at a time, and a part that its own code, with the header it sends (reckoned at
// kHeaderBits), codes in fewer bits than the block's would ends the block before it. A block
// ends at kBlockMostTokens in any case.
constexpr std::size_t kPartTokens = 256;
constexpr std::size_t kBlockMostTokens = 32768;
constexpr double kHeaderBits = 400;
// The cell grid's memory: a slot for each hash of 16 bytes.
constexpr int kGridHashBits = 12;
constexpr int kSliceHashBits = 12;
constexpr std::size_t kGridKeyBytes = 16;
// A position no slot points to at first: further back than a match can reach.
constexpr std::uint32_t kNowhere = 0u - 2 * static_cast<std::uint32_t>(kReach);
// A match shorter than this is given up when the next byte starts a longer one.
constexpr std::uint32_t kLookAheadBelow = 32;
constexpr std::size_t kNotAhead = std::numeric_limits<std::size_t>::max();
// The most bytes a token takes in a block (a match: 15 + 5 bits of length, 15 + 13 of
// distance), and a block's header and end.
constexpr std::size_t kMostTokenBytes = 6;
constexpr std::size_t kWrittenTokens = 4096;
constexpr std::size_t kMostHeaderBytes = 1024;

// The alphabets of a block: literals, the end of the block and 29 length symbols; 30 distance
// symbols; 19 code-length symbols.
constexpr std::size_t kLiteralSymbols = 286;
constexpr std::size_t kFixedLiteralSymbols = 288;
constexpr std::uint32_t kEndOfBlock = 256;
constexpr std::size_t kDistanceSymbols = 30;
constexpr std::size_t kLengthSymbols = 19;
constexpr std::array<std::uint8_t, kLengthSymbols> kLengthSymbolOrder = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
// Code-length symbols 16 (the previous length 3-6 times), 17 (3-10 zeros), 18 (11-138 zeros).
constexpr std::uint8_t kRepeatPrevious = 16;
constexpr std::uint8_t kShortZeros = 17;
constexpr std::uint8_t kLongZeros = 18;

constexpr std::array<std::uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                       15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                       67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<std::uint8_t, 29> kLengthExtraBits = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// For each match length, its length symbol less 257.
constexpr std::array<std::uint8_t, kMaxMatch + 1> kLengthSymbol = [] {
  std::array<std::uint8_t, kMaxMatch + 1> table{};
  std::size_t symbol = 0;
  for (std::uint32_t length = 3; length <= kMaxMatch; ++length) {
    while (symbol + 1 < kLengthBase.size() && kLengthBase[symbol + 1] <= length) ++symbol;
    table[length] = static_cast<std::uint8_t>(symbol);
  }
  return table;
}();

// The distance symbol of a distance: two symbols for each power of two past the first four.
std::uint32_t distance_symbol(std::uint32_t distance) {
  const std::uint32_t value = distance - 1;
  if (value < 4) return value;
  const int top = std::bit_width(value) - 1;
  return 2 * static_cast<std::uint32_t>(top) + ((value >> (top - 1)) & 1);
}
int distance_extra_bits(std::uint32_t symbol) {
  return symbol < 4 ? 0 : static_cast<int>(symbol / 2) - 1;
}
std::uint32_t distance_base(std::uint32_t symbol) {
  if (symbol < 4) return symbol + 1;
  return ((2 | (symbol & 1)) << distance_extra_bits(symbol)) + 1;
}

std::uint32_t load32(const std::uint8_t* at) {
  std::uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}
std::uint64_t load64(const std::uint8_t* at) {
  std::uint64_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

std::uint32_t slice_hash(std::uint32_t slice) {
  return (slice * 0x9E3779B1u) >> (32 - kSliceHashBits);
}
std::uint32_t grid_hash(const std::uint8_t* at) {
  const std::uint64_t high = load64(at + 8);
  const std::uint64_t key = load64(at) ^ (high << 29 | high >> 35) * 0xFF51AFD7ED558CCDull;
  return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - kGridHashBits));
}

// How far the bytes at `here` repeat those at `there`, of which the first kMinMatch are known
// to, up to `max_length`.
std::uint32_t match_length(const std::uint8_t* here, const std::uint8_t* there,
                           std::uint32_t max_length, std::uint32_t known = kMinMatch) {
#if defined(__SSE2__)
  for (std::uint32_t length = known; length < max_length; length += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + length));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(there + length));
    const auto differ =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b))) ^ 0xFFFFu;
    if (differ != 0) {
      return std::min(length + static_cast<std::uint32_t>(std::countr_zero(differ)), max_length);
    }
  }
#else
  for (std::uint32_t length = known; length < max_length; length += 8) {
    const std::uint64_t differ = load64(here + length) ^ load64(there + length);
    if (differ != 0) {
      const auto same = static_cast<std::uint32_t>(std::countr_zero(differ) / 8);
      return std::min(length + same, max_length);
    }
  }
#endif
  return max_length;
}

// How many of the kProbeBytes bytes at `here` repeat those at `there`, counted without a branch.
std::uint32_t probe_length(const std::uint8_t* here, const std::uint8_t* there) {
#if defined(__SSE2__)
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(there));
  const auto same = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
  return static_cast<std::uint32_t>(std::countr_one(same));
#else
  const std::uint64_t low = load64(here) ^ load64(there);
  const std::uint64_t high = load64(here + 8) ^ load64(there + 8);
  if (low != 0) return static_cast<std::uint32_t>(std::countr_zero(low) / 8);
  return high == 0 ? 16 : 8 + static_cast<std::uint32_t>(std::countr_zero(high) / 8);
#endif
}

#if defined(KIB_DEFLATE_AVX2)
// The lanes of 16 `offsets` (negative) at which the 4 bytes at `here` come back, as bits: all
// loaded at once.
__attribute__((target("avx2"))) std::uint32_t slices_seen_at(const std::uint8_t* here,
                                                             const std::int32_t* offsets) {
  const __m256i slice = _mm256_set1_epi32(static_cast<int>(load32(here)));
  const auto* base = reinterpret_cast<const int*>(here);
  const auto* lanes = reinterpret_cast<const __m256i*>(offsets);
  const __m256i low = _mm256_i32gather_epi32(base, _mm256_loadu_si256(lanes), 1);
  const __m256i high = _mm256_i32gather_epi32(base, _mm256_loadu_si256(lanes + 1), 1);
  const auto low_bits = static_cast<std::uint32_t>(
      _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(low, slice))));
  const auto high_bits = static_cast<std::uint32_t>(
      _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(high, slice))));
  return low_bits | high_bits << 8;
}

bool gathers_usable() {
  return CPU_FEATURE_ACTIVE(AVX2);
}
#endif

// Token: a literal byte, or a match's distance (bits 16 up) and length (below).
constexpr std::uint32_t literal_token(std::uint8_t byte) {
  return byte;
}
constexpr std::uint32_t match_token(std::uint32_t length, std::uint32_t distance) {
  return distance << 16 | length;
}

// The code lengths of the fixed Huffman code.
std::array<std::uint8_t, kFixedLiteralSymbols> fixed_literal_lengths() {
  std::array<std::uint8_t, kFixedLiteralSymbols> lengths{};
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
  }
  return lengths;
}
constexpr std::uint8_t kFixedDistanceBits = 5;

// A code-length symbol with its extra bits.
struct LengthToken {
  std::uint8_t symbol;
  std::uint8_t extra;
};
int length_token_extra_bits(std::uint8_t symbol) {
  return symbol == kRepeatPrevious ? 2 : symbol == kShortZeros ? 3 : symbol == kLongZeros ? 7 : 0;
}

// The code lengths of a dynamic block, run-length coded with symbols 16, 17 and 18.
std::vector<LengthToken> run_length_tokens(std::span<const std::uint8_t> lengths) {
  std::vector<LengthToken> tokens;
  for (std::size_t i = 0; i < lengths.size();) {
    const std::uint8_t length = lengths[i];
    std::size_t run = 1;
    while (i + run < lengths.size() && lengths[i + run] == length) ++run;
    i += run;
    if (length == 0) {
      for (; run >= 11; run -= std::min<std::size_t>(run, 138)) {
        tokens.push_back(
            {kLongZeros, static_cast<std::uint8_t>(std::min<std::size_t>(run, 138) - 11)});
      }
      if (run >= 3) {
        tokens.push_back({kShortZeros, static_cast<std::uint8_t>(run - 3)});
        run = 0;
      }
    } else {
      tokens.push_back({length, 0});
      for (--run; run >= 3; run -= std::min<std::size_t>(run, 6)) {
        tokens.push_back(
            {kRepeatPrevious, static_cast<std::uint8_t>(std::min<std::size_t>(run, 6) - 3)});
      }
    }
    for (; run > 0; --run) tokens.push_back({length, 0});
  }
  return tokens;
}

// How many of `lengths` are sent: up to the last that is not 0, and at least `least`.
std::size_t sent_count(std::span<const std::uint8_t> lengths, std::size_t least) {
  std::size_t count = lengths.size();
  while (count > least && lengths[count - 1] == 0) --count;
  return count;
}

std::uint64_t coded_bits(std::span<const std::uint32_t> freqs,
                         std::span<const std::uint8_t> lengths) {
  std::uint64_t bits = 0;
  for (std::size_t s = 0; s < freqs.size(); ++s) bits += std::uint64_t{freqs[s]} * lengths[s];
  return bits;
}

// A symbol's share of the bits its frequency calls for: f log2 f (0 for none), of which
// T log2 T - the sum over an alphabet's symbols is the bits of T symbols without extra bits.
// The logarithms are read off a table of log2(1 + i/256), between whose entries they are
// drawn straight: exact to 8 binary places of the fraction, within 3e-5 beyond, which is far
// finer than the choices they weigh.
constexpr int kMantissaBits = 8;
constexpr double natural_log_of_two = 0.693147180559945309417232121458;
// log2(m) for m in [1, 2], from the series 2 atanh((m - 1) / (m + 1)) = ln m.
constexpr double series_log2(double m) {
  const double t = (m - 1) / (m + 1);
  double term = t;
  double sum = 0;
  for (int n = 1; n < 48; n += 2) {
    sum += term / n;
    term *= t * t;
  }
  return 2 * sum / natural_log_of_two;
}
constexpr std::array<double, (1 << kMantissaBits) + 1> kLog2Mantissa = [] {
  std::array<double, (1 << kMantissaBits) + 1> table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = series_log2(1 + static_cast<double>(i) / (1 << kMantissaBits));
  }
  return table;
}();

double log2_of(std::uint64_t value) {
  constexpr int kFixedBits = 16;
  const int whole = static_cast<int>(std::bit_width(value)) - 1;
  // value / 2^whole in [1, 2), in fixed point with kFixedBits bits of fraction
  const std::uint64_t fixed =
      whole >= kFixedBits ? value >> (whole - kFixedBits) : value << (kFixedBits - whole);
  const auto fraction = static_cast<std::uint32_t>(fixed - (std::uint64_t{1} << kFixedBits));
  const std::uint32_t entry = fraction >> (kFixedBits - kMantissaBits);
  const std::uint32_t between = fraction & ((1u << (kFixedBits - kMantissaBits)) - 1);
  const double low = kLog2Mantissa[entry];
  return whole + low +
         (kLog2Mantissa[entry + 1] - low) * between / (1 << (kFixedBits - kMantissaBits));
}

double weighted_log(std::uint64_t freq) {
  return freq == 0 ? 0 : static_cast<double>(freq) * log2_of(freq);
}

// For each offset in a scanline, how far the next cell of the grid is: the cells start after the
// filter byte, `step` bytes apart.
std::vector<std::uint32_t> bytes_to_next_cell(std::size_t line_bytes, std::size_t step) {
  std::vector<std::uint32_t> to_next(line_bytes);
  std::size_t next_cell = line_bytes + 1;  // the first cell of the next scanline
  for (std::size_t offset = line_bytes; offset-- > 0;) {
    if (offset >= 1 && (offset - 1) % step == 0) next_cell = offset;
    to_next[offset] = static_cast<std::uint32_t>(next_cell - offset);
  }
  return to_next;
}

// The bits of a block's symbols under the fixed code; as in coded_bits, without the extra bits,
// which are the same under any code.
std::uint64_t fixed_code_bits(std::span<const std::uint32_t> literal_freqs,
                              std::span<const std::uint32_t> distance_freqs) {
  const auto lengths = fixed_literal_lengths();
  std::uint64_t bits = coded_bits(literal_freqs, std::span(lengths).first(literal_freqs.size()));
  for (const std::uint32_t freq : distance_freqs) bits += std::uint64_t{freq} * kFixedDistanceBits;
  return bits;
}

}  // namespace

// What a dynamic block's header sends: the code lengths of the literal and distance codes (as
// many as are not 0 at their ends), run-length coded, and the code-length code they use.
struct CellDeflate::DynamicHeader {
  std::size_t literals = 0;
  std::size_t distances = 0;
  std::vector<LengthToken> tokens;
  std::array<std::uint8_t, kLengthSymbols> lengths{};  // of the code-length code
  std::size_t length_symbols = 0;  // how many of those are sent, in kLengthSymbolOrder

  DynamicHeader(std::span<const std::uint8_t> literal_lengths,
                std::span<const std::uint8_t> distance_lengths)
      : literals(sent_count(literal_lengths, kEndOfBlock + 1)),
        distances(sent_count(distance_lengths, 1)) {
    std::vector<std::uint8_t> sent(literal_lengths.begin(), literal_lengths.begin() + literals);
    sent.insert(sent.end(), distance_lengths.begin(), distance_lengths.begin() + distances);
    tokens = run_length_tokens(sent);
    std::array<std::uint32_t, kLengthSymbols> freqs{};
    for (const LengthToken& token : tokens) ++freqs[token.symbol];
    limited_code_lengths(freqs, kMaxLengthCodeBits, lengths);
    length_symbols = kLengthSymbols;
    while (length_symbols > 4 && lengths[kLengthSymbolOrder[length_symbols - 1]] == 0) {
      --length_symbols;
    }
  }

  std::uint64_t bits() const {
    std::uint64_t total = 5 + 5 + 4 + 3 * length_symbols;
    for (const LengthToken& token : tokens) {
      total += lengths[token.symbol] + length_token_extra_bits(token.symbol);
    }
    return total;
  }
};

std::vector<std::uint32_t> repeat_distances(const CellGeometry& geometry) {
  std::vector<std::uint32_t> distances = {1, 2};
  const auto offer = [&distances](std::size_t distance) {
    if (distance == 0 || distance > kReach) return;
    if (std::find(distances.begin(), distances.end(), distance) != distances.end()) return;
    distances.push_back(static_cast<std::uint32_t>(distance));
  };
  const std::size_t step =
      geometry.cell_bits != 0 ? std::lcm(geometry.cell_bits, std::size_t{8}) / 8 : 0;
  offer(step);
  const std::size_t line = geometry.line_bytes;
  const std::size_t repeat = std::max<std::size_t>(geometry.line_repeat, 1);
  for (const std::size_t lines : {1, 2}) {
    offer(lines * line);
    offer(lines * repeat * line);
  }
  offer(geometry.glyph_lines * line);
  // Shades and colour bands that move across the picture repeat the glyph rows above them
  // shifted by a cell.
  if (step != 0 && line > step) {
    for (const std::size_t lines : {repeat, 2 * repeat, geometry.glyph_lines}) {
      offer(lines * line - step);
      offer(lines * line + step);
    }
  }
  std::sort(distances.begin(), distances.end());
  return distances;
}

CellDeflate::CellDeflate(const CellGeometry& geometry, Sink sink)
    : distances_(repeat_distances(geometry)),
      line_bytes_(geometry.line_bytes),
      line_factor_(geometry.line_bytes != 0 ? ~std::uint64_t{0} / geometry.line_bytes + 1 : 0),
      grid_step_(geometry.line_bytes > 1 && geometry.cell_bits != 0
                     ? std::lcm(geometry.cell_bits, std::size_t{8}) / 8
                     : 0),
      sink_(std::move(sink)),
      most_room_(std::max(kWindowBytes - kReach - kMaxMatch, geometry.line_bytes)),
      window_bytes_(kReach + kMaxMatch + most_room_),
      // Left unset, so that the pages of the window a small picture never reaches are never
      // touched; what is read before the data's start (as far back as the picture's longest
      // distance, which is compared before it is known to reach too far) and past its end is
      // zeroed below.
      window_(new std::uint8_t[kReach + window_bytes_ + kReadPast]),
      ahead_at_(kNotAhead),
      slice_seen_(std::size_t{1} << kSliceHashBits, kNowhere),
      grid_seen_(std::size_t{1} << kGridHashBits, kNowhere),
      literal_freqs_(kLiteralSymbols),
      distance_freqs_(kDistanceSymbols),
      part_literal_freqs_(kLiteralSymbols),
      part_distance_freqs_(kDistanceSymbols),
      adler_(kAdlerStart) {
  std::fill(window() - distances_.back(), window() + kReadPast, std::uint8_t{0});
#if defined(KIB_DEFLATE_AVX2)
  gathered_ = distances_.size() <= back_.size() && gathers_usable();
  back_.fill(-1);
  for (std::size_t k = 0; k < distances_.size() && k < back_.size(); ++k) {
    back_[k] = -static_cast<std::int32_t>(distances_[k]);
  }
#endif
  tokens_.reserve(kBlockMostTokens);
  if (grid_step_ != 0) to_next_cell_ = bytes_to_next_cell(line_bytes_, grid_step_);
  // The zlib header: deflate with a 32 KiB window, made with a fast search; no dictionary.
  make_room(2);
  put_bits(0x78 | 0x5E << 8, 16);
}

void CellDeflate::add(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), most_room_);
    std::memcpy(room_for(taken).data(), bytes.data(), taken);
    add_written(taken);
    bytes = bytes.subspan(taken);
  }
}

std::span<std::uint8_t> CellDeflate::room_for(std::size_t bytes) {
  if (end_ + bytes > window_bytes_) keep_history();
  return {window() + end_, bytes};
}

void CellDeflate::add_written(std::size_t bytes) {
  end_ += bytes;
  std::fill_n(window() + end_, kReadPast, std::uint8_t{0});  // a match may read as far
  ahead_at_ = kNotAhead;                                     // it may now reach further
  if (end_ >= kMaxMatch) code_up_to(end_ - kMaxMatch);
}

void CellDeflate::finish() {
  sum_up_to_end();
  code_up_to(end_);
  take_in_part();
  write_block(true, tokens_.size());
  make_room(5);
  align_to_byte();
  for (int shift = 24; shift >= 0; shift -= 8) {
    out_[out_used_++] = static_cast<std::uint8_t>(adler_ >> shift);
  }
  hand_over();
}

// Codes the data from pos_ on, a match or a literal at a time, until pos_ reaches `stop`; a
// match may reach on to the end of the data.
void CellDeflate::code_up_to(std::size_t stop) {
  while (pos_ < stop) {
    Match match = ahead_at_ == pos_ ? ahead_ : longest_match(pos_);
    if (worth_looking_ahead(match) && pos_ + 1 < end_) {
      ahead_ = longest_match(pos_ + 1, match.length + 1);
      ahead_at_ = pos_ + 1;
      if (ahead_.length != 0) match = {};
    }
    if (match.length >= kMinMatch) {
      add_match(match);
      // Cells copied from straight above are remembered where they were first seen.
      if (!straight_above(match.distance)) {
        remember_cells(pos_ + match.length);
      }
      advance(match.length);
    } else {
      add_literal(window()[pos_]);
      remember_cells(pos_ + 1);
      advance(1);
    }
    if (tokens_.size() - part_start_ == kPartTokens) end_part();
  }
}

// The data, from the start of the window; kReach bytes before it are there to be read, so that
// a distance may be tried before it is known to reach no further back than the data's start.
std::uint8_t* CellDeflate::window() {
  return window_.get() + kReach;
}
const std::uint8_t* CellDeflate::window() const {
  return window_.get() + kReach;
}

// Whether a longer match may start one byte on: after a short match, but for a run (a cell, or
// less, repeated) or a copy from straight above, where a match one byte on is mostly of the same
// kind and no longer; leaving those be makes the stream a little smaller too.
bool CellDeflate::worth_looking_ahead(const Match& match) const {
  if (match.length < kMinMatch || match.length >= kLookAheadBelow) return false;
  const bool run = match.distance <= std::max<std::size_t>(grid_step_, 2);
  return !run && !straight_above(match.distance);
}

// Whether `distance` is whole scanlines: a multiple of their length, told by one multiplication
// (for a distance below 2^32, d * ceil(2^64 / line) wraps to below that factor just when line
// divides d).
bool CellDeflate::straight_above(std::uint32_t distance) const {
  return line_bytes_ != 0 && std::uint64_t{distance} * line_factor_ <= line_factor_ - 1;
}

void CellDeflate::advance(std::size_t bytes) {
  pos_ += bytes;
  if (line_bytes_ == 0) return;
  pos_line_offset_ += bytes;
  while (pos_line_offset_ >= line_bytes_) pos_line_offset_ -= line_bytes_;
}

// Becomes the match at `at_distance` from `here` if that one is longer. A short match is measured
// and taken without a branch on either, which are hard to foretell; only a match of more than
// kProbeBytes that may be longer than this one is followed on.
inline void CellDeflate::Match::take_longer(const std::uint8_t* here, std::uint32_t at_distance,
                                            std::uint32_t max_length) {
  const std::uint8_t* there = here - at_distance;
  // Longer than a probe, this one must repeat the last bytes of this and the next to be longer.
  if (length >= kProbeBytes && load32(there + length - 3) != load32(here + length - 3)) return;
  std::uint32_t found = std::min(probe_length(here, there), max_length);
  found = found >= kMinMatch ? found : 0;
  if (found == kProbeBytes && max_length > kProbeBytes) {
    found = match_length(here, there, max_length, kProbeBytes);
  }
  const bool longer = found > length;
  length = longer ? found : length;
  distance = longer ? at_distance : distance;
}

// The longest match at `at` longer than `longer_than` (none: length 0). A picture is mostly long
// runs of one repeat, so the last match's distance is tried first and taken when it repeats as
// far as a match may reach. Else the picture's distances, shortest first, then where its 4 bytes
// were last seen, then where the 16 bytes at the next cell of the grid were; of equal lengths
// the first found is kept. One byte ahead (`longer_than` given) only the picture's distances
// are tried: a longer match there is mostly one of them, and the stream comes out smaller for
// leaving the others to the search at the next byte.
CellDeflate::Match CellDeflate::longest_match(std::size_t at, std::uint32_t longer_than) {
  const auto max_length = static_cast<std::uint32_t>(std::min<std::size_t>(kMaxMatch, end_ - at));
  if (max_length < kMinMatch || max_length <= longer_than) return {};
  const std::uint8_t* here = window() + at;
  if (longer_than == 0 && last_distance_ != 0 && last_distance_ <= window_start_ + at) {
    Match again;
    again.take_longer(here, last_distance_, max_length);
    if (again.length == max_length) return again;
  }
  const std::uint32_t last_seen = swap_last_seen(at);
  Match best{longer_than, 0};
  for (std::uint32_t same = same_slices(at); same != 0; same &= same - 1) {
    best.take_longer(here, distances_[static_cast<std::size_t>(std::countr_zero(same))],
                     max_length);
    if (best.length == max_length) return best;
  }
  if (longer_than != 0) return best.distance != 0 ? best : Match{};
  if (last_seen != 0 && last_seen <= kReach && last_seen <= at) {
    best.take_longer(here, last_seen, max_length);
  }
  try_cell_grid(at, max_length, best);
  return best.distance != 0 ? best : Match{};
}

// The picture's distances at which the 4 bytes at `at` come back, as bit k for distances_[k]:
// all compared at once, without a branch on any, since which do is hard to foretell.
std::uint32_t CellDeflate::same_slices(std::size_t at) const {
  const std::uint8_t* here = window() + at;
  std::uint32_t same = 0;
#if defined(KIB_DEFLATE_AVX2)
  if (gathered_) {
    same = slices_seen_at(here, back_.data()) & ((1u << distances_.size()) - 1);
  } else
#endif
  {
    const std::uint32_t slice = load32(here);
    for (std::size_t k = 0; k < distances_.size(); ++k) {
      same |= static_cast<std::uint32_t>(load32(here - distances_[k]) == slice) << k;
    }
  }
  // Near the start of the data, the longer distances reach back before it.
  const std::uint64_t position = window_start_ + at;
  if (position < distances_.back()) {
    std::size_t reaching = 0;
    while (distances_[reaching] <= position) ++reaching;
    same &= (1u << reaching) - 1;
  }
  return same;
}

// Makes `at` the place where the search last started at its 4 bytes; the distance back to the
// one before.
std::uint32_t CellDeflate::swap_last_seen(std::size_t at) {
  std::uint32_t& seen = slice_seen_[slice_hash(load32(window() + at))];
  const auto here = static_cast<std::uint32_t>(window_start_ + at);
  const std::uint32_t distance = here - seen;
  seen = here;
  return distance;
}

// Tries the distance to where the 16 bytes at the next cell of the grid were last seen.
void CellDeflate::try_cell_grid(std::size_t at, std::uint32_t max_length, Match& best) const {
  if (grid_step_ == 0) return;
  const std::size_t cell = next_on_grid(at);
  if (cell + kGridKeyBytes > end_) return;
  const std::uint32_t seen = grid_seen_[grid_slot(cell)];
  const std::uint32_t distance = static_cast<std::uint32_t>(window_start_ + cell) - seen;
  if (distance == 0 || distance > kReach || distance > at) return;
  best.take_longer(window() + at, distance, max_length);
}

std::uint32_t CellDeflate::grid_slot(std::size_t at) const {
  return grid_hash(window() + at);
}

// Where `at`, at or just past pos_, lies in its scanline.
std::size_t CellDeflate::line_offset(std::size_t at) const {
  std::size_t offset = pos_line_offset_ + (at - pos_);
  while (offset >= line_bytes_) offset -= line_bytes_;
  return offset;
}

// The first cell of the grid at or after `at`.
std::size_t CellDeflate::next_on_grid(std::size_t at) const {
  return at + to_next_cell_[line_offset(at)];
}

// Remembers the cells of the grid from pos_ up to `to`.
void CellDeflate::remember_cells(std::size_t to) {
  if (grid_step_ == 0) return;
  to = std::min(to, end_ - std::min(end_, kGridKeyBytes) + 1);
  std::size_t cell = next_on_grid(pos_);
  std::size_t offset = line_offset(cell);
  const auto data_start = static_cast<std::uint32_t>(window_start_);
  while (cell < to) {
    grid_seen_[grid_slot(cell)] = data_start + static_cast<std::uint32_t>(cell);
    slice_seen_[slice_hash(load32(window() + cell))] =
        data_start + static_cast<std::uint32_t>(cell);
    offset += grid_step_;
    cell += grid_step_;
    if (offset >= line_bytes_) {
      cell += line_bytes_ + 1 - offset;
      offset = 1;
    }
  }
}

// Moves the last kReach coded bytes and what is not yet coded to the start of the window.
void CellDeflate::keep_history() {
  sum_up_to_end();
  const std::size_t drop = pos_ > kReach ? pos_ - kReach : 0;
  std::memmove(window(), window() + drop, end_ - drop);
  window_start_ += drop;
  pos_ -= drop;
  end_ -= drop;
  summed_ = end_;
  ahead_at_ = kNotAhead;
}

// Takes the data not yet in the checksum into it: done a window at a time rather than as the
// data comes, which is mostly a scanline at a time.
void CellDeflate::sum_up_to_end() {
  adler_ = adler32_update(adler_, {window() + summed_, end_ - summed_});
  summed_ = end_;
}

// Ends the block before the part just gathered where the part is better coded apart; then
// takes the part into the block.
void CellDeflate::end_part() {
  const PartLogs logs = part_logs();
  const bool apart = part_start_ != 0 && coded_apart_smaller(logs);
  if (apart) write_block(false, part_start_);
  block_logs_ = apart ? logs.part : logs.together;
  take_in_part();
  if (tokens_.size() >= kBlockMostTokens) write_block(false, tokens_.size());
}

void CellDeflate::take_in_part() {
  for (std::size_t s = 0; s < kLiteralSymbols; ++s) literal_freqs_[s] += part_literal_freqs_[s];
  for (std::size_t s = 0; s < kDistanceSymbols; ++s) {
    distance_freqs_[s] += part_distance_freqs_[s];
  }
  std::fill(part_literal_freqs_.begin(), part_literal_freqs_.end(), 0);
  std::fill(part_distance_freqs_.begin(), part_distance_freqs_.end(), 0);
  part_start_ = tokens_.size();
  block_matches_ += part_matches_;
  part_matches_ = 0;
}

// The sums of weighted_log over the symbols of the block with the part, and of the part alone:
// only the symbols the part holds change the block's.
CellDeflate::PartLogs CellDeflate::part_logs() const {
  PartLogs logs{block_logs_, 0};
  const auto add = [&logs](std::span<const std::uint32_t> block,
                           std::span<const std::uint32_t> part) {
    for (std::size_t s = 0; s < part.size(); ++s) {
      if (part[s] == 0) continue;
      logs.together += weighted_log(std::uint64_t{block[s]} + part[s]) - weighted_log(block[s]);
      logs.part += weighted_log(part[s]);
    }
  };
  add(literal_freqs_, part_literal_freqs_);
  add(distance_freqs_, part_distance_freqs_);
  return logs;
}

// Whether the block so far and the part, each with a code of its own, take fewer bits than
// both with one code; the bits of each reckoned from the symbols' frequencies alone. Of the
// literal and length alphabet there are as many symbols as tokens; of the distances, as many
// as matches.
bool CellDeflate::coded_apart_smaller(const PartLogs& logs) const {
  const std::uint64_t part_tokens = tokens_.size() - part_start_;
  const double together = weighted_log(part_start_ + part_tokens) +
                          weighted_log(block_matches_ + part_matches_) - logs.together;
  const double block = weighted_log(part_start_) + weighted_log(block_matches_) - block_logs_;
  const double part = weighted_log(part_tokens) + weighted_log(part_matches_) - logs.part;
  return block + part + kHeaderBits < together;
}

void CellDeflate::add_literal(std::uint8_t byte) {
  tokens_.push_back(literal_token(byte));
  ++part_literal_freqs_[byte];
}

void CellDeflate::add_match(Match match) {
  ++part_matches_;
  last_distance_ = match.distance;
  tokens_.push_back(match_token(match.length, match.distance));
  ++part_literal_freqs_[kEndOfBlock + 1 + kLengthSymbol[match.length]];
  ++part_distance_freqs_[distance_symbol(match.distance)];
}

// Writes the first `count` gathered tokens, whose frequencies literal_freqs_ and
// distance_freqs_ hold, as one block, with a dynamic code or the fixed one, whichever is
// smaller, and starts the next block.
void CellDeflate::write_block(bool last, std::size_t count) {
  literal_freqs_[kEndOfBlock] = 1;
  std::array<std::uint8_t, kLiteralSymbols> literal_lengths{};
  std::array<std::uint8_t, kDistanceSymbols> distance_lengths{};
  limited_code_lengths(literal_freqs_, kMaxCodeBits, literal_lengths);
  limited_code_lengths(distance_freqs_, kMaxCodeBits, distance_lengths);
  const DynamicHeader header(literal_lengths, distance_lengths);
  const std::uint64_t dynamic_bits = header.bits() + coded_bits(literal_freqs_, literal_lengths) +
                                     coded_bits(distance_freqs_, distance_lengths);
  make_room(kMostHeaderBytes);
  put_bits(last ? 1 : 0, 1);
  if (fixed_code_bits(literal_freqs_, distance_freqs_) <= dynamic_bits) {
    put_bits(1, 2);
    std::array<std::uint8_t, kDistanceSymbols> fixed_distances{};
    fixed_distances.fill(kFixedDistanceBits);
    write_tokens(std::span(tokens_).first(count), fixed_literal_lengths(), fixed_distances);
  } else {
    put_bits(2, 2);
    write_dynamic_header(header);
    write_tokens(std::span(tokens_).first(count), literal_lengths, distance_lengths);
  }
  tokens_.erase(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(count));
  part_start_ -= count;
  std::fill(literal_freqs_.begin(), literal_freqs_.end(), 0);
  std::fill(distance_freqs_.begin(), distance_freqs_.end(), 0);
  block_matches_ = 0;
  block_logs_ = 0;
  hand_over();
}

void CellDeflate::write_dynamic_header(const DynamicHeader& header) {
  put_bits(static_cast<std::uint32_t>(header.literals - (kEndOfBlock + 1)), 5);
  put_bits(static_cast<std::uint32_t>(header.distances - 1), 5);
  put_bits(static_cast<std::uint32_t>(header.length_symbols - 4), 4);
  for (std::size_t i = 0; i < header.length_symbols; ++i) {
    put_bits(header.lengths[kLengthSymbolOrder[i]], 3);
  }
  std::array<std::uint16_t, kLengthSymbols> codes{};
  canonical_codes(header.lengths, codes);
  for (const LengthToken& token : header.tokens) {
    put_bits(codes[token.symbol], header.lengths[token.symbol]);
    put_bits(token.extra, length_token_extra_bits(token.symbol));
  }
}

void CellDeflate::write_tokens(std::span<const std::uint32_t> tokens,
                               std::span<const std::uint8_t> literal_lengths,
                               std::span<const std::uint8_t> distance_lengths) {
  std::array<std::uint16_t, kFixedLiteralSymbols> literal_codes{};
  std::array<std::uint16_t, kDistanceSymbols> distance_codes{};
  canonical_codes(literal_lengths, literal_codes);
  canonical_codes(distance_lengths, distance_codes);
  // Each match length as it is sent, its symbol's code followed by its extra bits, and their
  // count; so a match is one write.
  std::array<std::uint32_t, kMaxMatch + 1> length_bits{};
  std::array<std::uint8_t, kMaxMatch + 1> length_count{};
  for (std::uint32_t length = kMinMatch; length <= kMaxMatch; ++length) {
    const std::uint32_t symbol = kLengthSymbol[length];
    const std::uint32_t literal = kEndOfBlock + 1 + symbol;
    length_bits[length] = literal_codes[literal] | (length - kLengthBase[symbol])
                                                       << literal_lengths[literal];
    length_count[length] =
        static_cast<std::uint8_t>(literal_lengths[literal] + kLengthExtraBits[symbol]);
  }
  // Written kWrittenTokens at a time, each part handed on, so that the room they take stays
  // small.
  for (std::size_t from = 0; from < tokens.size(); from += kWrittenTokens) {
    const auto part = tokens.subspan(from, std::min(kWrittenTokens, tokens.size() - from));
    make_room(part.size() * kMostTokenBytes);
    for (const std::uint32_t token : part) {
      const std::uint32_t distance = token >> 16;
      if (distance == 0) {
        put_bits(literal_codes[token], literal_lengths[token]);
        continue;
      }
      const std::uint32_t length = token & 0xFFFF;
      const std::uint32_t symbol = distance_symbol(distance);
      const std::uint64_t distance_bits =
          distance_codes[symbol] | (distance - distance_base(symbol)) << distance_lengths[symbol];
      put_bits(length_bits[length] | distance_bits << length_count[length],
               length_count[length] + distance_lengths[symbol] + distance_extra_bits(symbol));
    }
    hand_over();
  }
  make_room(kMostTokenBytes);
  put_bits(literal_codes[kEndOfBlock], literal_lengths[kEndOfBlock]);
}

// Makes room in out_ for `bytes` more bytes, and the 8 that put_bits stores at once.
void CellDeflate::make_room(std::size_t bytes) {
  if (out_.size() < out_used_ + bytes + sizeof bit_buffer_) {
    out_.resize(out_used_ + bytes + sizeof bit_buffer_);
  }
}

// Appends `count` bits (at most 56), lowest first, into the room made for them: the whole
// buffer is stored each time and the whole bytes in it are kept, without a branch.
void CellDeflate::put_bits(std::uint64_t value, int count) {
  bit_buffer_ |= value << bit_count_;
  bit_count_ += count;
  std::uint8_t* at = out_.data() + out_used_;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &bit_buffer_, sizeof bit_buffer_);
  } else {
    for (std::size_t byte = 0; byte < sizeof bit_buffer_; ++byte) {
      at[byte] = static_cast<std::uint8_t>(bit_buffer_ >> 8 * byte);
    }
  }
  const int whole_bytes = bit_count_ / 8;
  out_used_ += static_cast<std::size_t>(whole_bytes);
  bit_buffer_ >>= 8 * whole_bytes;
  bit_count_ -= 8 * whole_bytes;
}

// Ends the last byte; fewer than 8 bits are ever held.
void CellDeflate::align_to_byte() {
  if (bit_count_ > 0) out_[out_used_++] = static_cast<std::uint8_t>(bit_buffer_);
  bit_buffer_ = 0;
  bit_count_ = 0;
}

void CellDeflate::hand_over() {
  if (out_used_ == 0) return;
  sink_(std::span(out_).first(out_used_));
  out_used_ = 0;
}

}  // namespace kib
