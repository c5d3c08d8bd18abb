// SPDX-License-Identifier: MIT
// A deflate encoder for pictures of text cells, writing a zlib stream a scanline at a time.
//
// In such a picture a scanline is a filter byte and a row of cell slices (one glyph row of a
// cell in its colours), and the same slices come back at distances the picture's geometry gives:
// the cell to the left, the scanline above (or the one a scale repeats), the glyph row two
// scanlines above (the shade patterns), and the same glyph row of the text row above; the glyph
// rows above also a cell to either side, where shades and bands move across the picture. The
// encoder tries the last match's distance first, then those distances, shortest first (those
// whose first 4 bytes repeat, found for all of them at once: two gathers where the processor
// has AVX2), then where the search last started at the same 4 bytes, then the last place on the
// cell grid where the next 16 bytes were seen (which finds rows shifted by whole cells); it
// takes the longest match, and after a short one that is neither a run nor a copy from straight
// above looks one byte ahead for a longer one at the picture's distances.
// Matches are coded in dynamic Huffman blocks that end where the next 256 tokens are better coded
// apart. Only a bounded window of the stream is held.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace kib {

// What the scanlines of a picture are made of.
struct CellGeometry {
  std::size_t line_bytes = 0;   // one scanline, its filter byte first
  std::size_t cell_bits = 0;    // one cell across a scanline: its pixels times their bits
  std::size_t line_repeat = 1;  // how many times each scanline is repeated (the scale)
  std::size_t glyph_lines = 0;  // the scanlines of one text row, repeats included
};

// The distances where a picture of `geometry` repeats itself, shortest first, each within
// deflate's reach of 32,768 bytes: 1 and 2 (runs), the fewest whole cells that fill whole
// bytes, 1 and 2 scanlines above, as many again times the repeat, and one text row above; and
// the glyph rows 1 and 2 above and the text row above, each those whole cells to either side.
std::vector<std::uint32_t> repeat_distances(const CellGeometry& geometry);

class CellDeflate {
 public:
  // Receives the stream's bytes as they are made, in order.
  using Sink = std::function<void(std::span<const std::uint8_t>)>;

  CellDeflate(const CellGeometry& geometry, Sink sink);

  // Adds the next bytes of the data (scanlines, or any part of one).
  void add(std::span<const std::uint8_t> bytes);
  // Or, without a copy: room in the window for the next `bytes` of the data, at most a
  // scanline's, valid until the next call; once written there, add_written(bytes) adds them.
  std::span<std::uint8_t> room_for(std::size_t bytes);
  void add_written(std::size_t bytes);
  // Ends the stream: the last block and the Adler-32 of the data. Nothing is added after.
  void finish();

 private:
  struct Match {
    std::uint32_t length = 0;
    std::uint32_t distance = 0;
    // Becomes the match at `at_distance` from `here` if that one is longer.
    void take_longer(const std::uint8_t* here, std::uint32_t at_distance, std::uint32_t max_length);
  };

  void code_up_to(std::size_t stop);
  bool worth_looking_ahead(const Match& match) const;
  bool straight_above(std::uint32_t distance) const;
  Match longest_match(std::size_t at, std::uint32_t longer_than = 0);
  std::uint32_t same_slices(std::size_t at) const;
  std::uint8_t* window();
  const std::uint8_t* window() const;
  void try_cell_grid(std::size_t at, std::uint32_t max_length, Match& best) const;
  std::uint32_t swap_last_seen(std::size_t at);
  std::size_t line_offset(std::size_t at) const;
  std::size_t next_on_grid(std::size_t at) const;
  void remember_cells(std::size_t to);
  std::uint32_t grid_slot(std::size_t at) const;
  void advance(std::size_t bytes);
  void keep_history();
  void sum_up_to_end();
  // Sums of f log2 f over symbol frequencies f: of the block with the part, of the part alone.
  struct PartLogs {
    double together;
    double part;
  };
  void end_part();
  void take_in_part();
  PartLogs part_logs() const;
  bool coded_apart_smaller(const PartLogs& logs) const;
  void add_literal(std::uint8_t byte);
  void add_match(Match match);
  struct DynamicHeader;

  void write_block(bool last, std::size_t count);
  void write_dynamic_header(const DynamicHeader& header);
  void write_tokens(std::span<const std::uint32_t> tokens,
                    std::span<const std::uint8_t> literal_lengths,
                    std::span<const std::uint8_t> distance_lengths);
  void make_room(std::size_t bytes);
  void put_bits(std::uint64_t value, int count);
  void align_to_byte();
  void hand_over();

  std::vector<std::uint32_t> distances_;
  // The same, negative, for gathering where the processor can; unused lanes reach back 1.
  std::array<std::int32_t, 16> back_{};
  bool gathered_ = false;
  std::size_t line_bytes_;
  std::uint64_t line_factor_;  // ceil(2^64 / line_bytes_), for straight_above
  std::size_t grid_step_;      // bytes from one cell on the grid to the next (0: no grid)
  std::vector<std::uint32_t> to_next_cell_;  // by offset in a scanline: bytes to the next cell
  Sink sink_;
  std::size_t most_room_;     // the most room_for may be asked
  std::size_t window_bytes_;  // the window's size: the history, a match's reach and the room

  // The data, after room for reading back (see window()): the history, then what is not yet
  // coded.
  std::unique_ptr<std::uint8_t[]> window_;
  std::uint64_t window_start_ = 0;   // where the window starts in the data
  std::size_t pos_ = 0;              // the first byte not yet coded
  std::size_t end_ = 0;              // the end of the data in the window
  std::size_t pos_line_offset_ = 0;  // where pos_ lies in its scanline
  Match ahead_;                      // the match found one byte ahead, at ahead_at_
  std::size_t ahead_at_ = 0;
  std::uint32_t last_distance_ = 0;  // the last match's distance
  // By hash of the 4 bytes at a position where a search went past the last match's distance:
  // that position, the latest.
  std::vector<std::uint32_t> slice_seen_;
  // By hash of the 16 bytes at a cell of the grid: where in the data (low 32 bits) they were
  // last seen.
  std::vector<std::uint32_t> grid_seen_;

  // The block being gathered: its tokens before part_start_, and their frequencies; then the
  // part being gathered, and its frequencies.
  std::vector<std::uint32_t> tokens_;
  std::vector<std::uint32_t> literal_freqs_;
  std::vector<std::uint32_t> distance_freqs_;
  std::size_t part_start_ = 0;
  std::uint64_t block_matches_ = 0;  // the matches among the block's tokens
  std::uint64_t part_matches_ = 0;   // and among the part's
  double block_logs_ = 0;            // the sum of f log2 f over the block's frequencies
  std::vector<std::uint32_t> part_literal_freqs_;
  std::vector<std::uint32_t> part_distance_freqs_;

  std::vector<std::uint8_t> out_;  // bytes written since the last call of the sink, and room
  std::size_t out_used_ = 0;       // how many of out_ are written
  std::uint64_t bit_buffer_ = 0;   // bits not yet whole bytes, fewer than 8
  int bit_count_ = 0;
  std::uint32_t adler_;
  std::size_t summed_ = 0;  // the data in the window up to here is in adler_
};

}  // namespace kib
