// SPDX-License-Identifier: MIT
// The cell picture encoder: its streams inflate with zlib to the data they were given, over
// data of every kind and pieces of every size, and its distances follow the geometry.
#include "export/cell_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

namespace kib {
namespace {

using Bytes = std::vector<std::uint8_t>;

// zlib inflating `stream` into room for one byte more than `data_size`.
struct Inflater {
  Inflater(const Bytes& stream, std::size_t data_size) : out(data_size + 1) {
    EXPECT_EQ(inflateInit(&z), Z_OK);
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
  }
  ~Inflater() { inflateEnd(&z); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  Bytes out;
  z_stream z{};
};

// The data of a zlib stream as zlib inflates it; empty and a failure when it is not one.
Bytes inflated(const Bytes& stream, std::size_t expected_size) {
  Inflater inflater(stream, expected_size);
  z_stream& z = inflater.z;
  const int result = inflate(&z, Z_FINISH);
  EXPECT_EQ(result, Z_STREAM_END) << (z.msg != nullptr ? z.msg : "");
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the stream's end";
  inflater.out.resize(z.total_out);
  return inflater.out;
}

enum class Given { kCopied, kWrittenInPlace };

// The stream of `data`, given in pieces of `piece` bytes, copied by add() or written into the
// room the encoder gives, as the PNG writer draws its scanlines.
Bytes deflated(const CellGeometry& geometry, const Bytes& data, std::size_t piece,
               Given given = Given::kCopied) {
  Bytes stream;
  CellDeflate deflate(geometry, [&stream](std::span<const std::uint8_t> bytes) {
    stream.insert(stream.end(), bytes.begin(), bytes.end());
  });
  for (std::size_t at = 0; at < data.size(); at += piece) {
    const auto bytes = std::span(data).subspan(at, std::min(piece, data.size() - at));
    if (given == Given::kCopied) {
      deflate.add(bytes);
    } else {
      const std::span<std::uint8_t> room = deflate.room_for(bytes.size());
      std::copy(bytes.begin(), bytes.end(), room.begin());
      deflate.add_written(bytes.size());
    }
  }
  deflate.finish();
  return stream;
}

constexpr CellGeometry kEightPixels = {321, 32, 1, 16};

// Scanlines of a cell picture: each text row's cells chosen at random among `kinds`, each glyph
// row of a cell a 4-byte slice as the writer draws it; a quarter of the kinds are the same on
// every glyph row (blocks), the others differ from row to row (letters).
Bytes cell_scanlines(std::size_t text_rows, std::uint32_t seed, int kinds) {
  std::mt19937 rng(seed);
  Bytes data;
  for (std::size_t row = 0; row < text_rows; ++row) {
    std::vector<std::uint32_t> cells(80);
    for (auto& cell : cells) cell = rng() % static_cast<std::uint32_t>(kinds);
    for (std::uint32_t glyph_row = 0; glyph_row < 16; ++glyph_row) {
      data.push_back(0);
      for (const std::uint32_t cell : cells) {
        const std::uint32_t slice = (cell * 16 + (cell % 4 == 0 ? 0 : glyph_row)) * 2654435761u;
        for (int byte = 0; byte < 4; ++byte) {
          data.push_back(static_cast<std::uint8_t>(slice >> 8 * byte));
        }
      }
    }
  }
  return data;
}

Bytes random_bytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

Bytes repeated(const Bytes& unit, std::size_t times) {
  Bytes bytes;
  for (std::size_t i = 0; i < times; ++i) bytes.insert(bytes.end(), unit.begin(), unit.end());
  return bytes;
}

struct StreamCase {
  std::string name;
  CellGeometry geometry;
  Bytes data;
};

std::vector<StreamCase> stream_cases() {
  return {
      {"Empty", kEightPixels, {}},
      {"OneByte", kEightPixels, {0x2A}},
      {"ThreeBytes", kEightPixels, {0, 1, 2}},
      {"Zeros", kEightPixels, Bytes(100000, 0)},
      // Literals only: more than a block of tokens, and more than the window.
      {"Random", kEightPixels, random_bytes(600000, 1)},
      {"OneCellRepeated", kEightPixels, repeated({0, 0x11, 0x1F, 0xF1, 0x11}, 400000)},
      {"FewCells", kEightPixels, cell_scanlines(400, 2, 4)},
      {"ManyCells", kEightPixels, cell_scanlines(300, 3, 5000)},
      {"NinePixelCells", {361, 36, 1, 16}, random_bytes(361 * 50, 4)},
      {"ScaleFourNinePixels", {1441, 144, 4, 64}, repeated(random_bytes(1441, 5), 700)},
      {"ThreeBytesAPixel", {1 + 80 * 8 * 3, 8 * 24, 1, 16}, cell_scanlines(100, 6, 30)},
      {"NoLinesNoCells", {0, 0, 0, 0}, repeated(random_bytes(77, 7), 3000)},
      {"OneByteLines", {1, 1, 1, 1}, repeated(random_bytes(5, 8), 30000)},
      // A scanline longer than the window is otherwise: 2,200 cells of 9 pixels at scale 4 in
      // three bytes a pixel.
      {"WiderThanTheWindow",
       {1 + 2200 * 36 * 3, 36 * 24, 4, 64},
       repeated(random_bytes(1 + 2200 * 36 * 3, 9), 5)},
  };
}

class CellDeflateStream : public testing::TestWithParam<StreamCase> {};

// Given whole, in scanlines, or in pieces that fit nothing, the stream is a zlib stream of the
// data: its header, its blocks and its Adler-32 as zlib reads them.
TEST_P(CellDeflateStream, InflatesToItsData) {
  const StreamCase& c = GetParam();
  for (const std::size_t piece :
       {std::size_t{1} << 30, c.geometry.line_bytes, std::size_t{7}, std::size_t{100003}}) {
    if (piece == 0 || (piece == 1 && c.data.size() > 50000)) continue;
    const Bytes stream = deflated(c.geometry, c.data, piece);
    ASSERT_GE(stream.size(), 6u);
    EXPECT_EQ((stream[0] << 8 | stream[1]) % 31, 0) << "header check";
    EXPECT_EQ(stream[0], 0x78) << "deflate with a 32 KiB window";
    EXPECT_EQ(inflated(stream, c.data.size()), c.data) << "pieces of " << piece;
  }
  if (c.geometry.line_bytes != 0) {
    const Bytes stream =
        deflated(c.geometry, c.data, c.geometry.line_bytes, Given::kWrittenInPlace);
    EXPECT_EQ(inflated(stream, c.data.size()), c.data) << "scanlines written in place";
  }
}

INSTANTIATE_TEST_SUITE_P(Data, CellDeflateStream, testing::ValuesIn(stream_cases()),
                         [](const testing::TestParamInfo<StreamCase>& param) {
                           return param.param.name;
                         });

// The stream comes out while the data goes in: no more than the window is held back.
TEST(CellDeflate, HandsOverTheStreamAsItGoes) {
  std::size_t handed = 0;
  CellDeflate deflate(kEightPixels,
                      [&handed](std::span<const std::uint8_t> bytes) { handed += bytes.size(); });
  const Bytes data = random_bytes(1 << 20, 9);
  deflate.add(data);
  EXPECT_GT(handed, data.size() - 256 * 1024);
  deflate.finish();
}

// Scanlines of one cell everywhere, its glyph rows all different.
Bytes one_cell_scanlines(std::size_t text_rows) {
  Bytes data;
  for (std::size_t row = 0; row < text_rows; ++row) {
    for (std::uint8_t glyph_row = 0; glyph_row < 16; ++glyph_row) {
      data.push_back(0);
      for (int cell = 0; cell < 80; ++cell) {
        data.insert(data.end(),
                    {glyph_row, 0x1F, 0xF1, static_cast<std::uint8_t>(0x80 | glyph_row)});
      }
    }
  }
  return data;
}

std::size_t zlib_size(const Bytes& data, int level) {
  uLongf size = compressBound(data.size());
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), level), Z_OK);
  return size;
}

struct SizeCase {
  Bytes picture;
  std::size_t percent_of_zlib;  // the most the stream may be, against zlib's default level
};

// Where a picture repeats, the stream is about as small as zlib at its default level makes it;
// where its cells are chosen at random among many, zlib finds more of the short repeats.
TEST(CellDeflate, CodesTheRepeatsOfAPicture) {
  const std::vector<SizeCase> cases = {{one_cell_scanlines(400), 100},
                                       {cell_scanlines(200, 10, 3), 110},
                                       {cell_scanlines(200, 11, 40), 125}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::size_t ours = deflated(kEightPixels, cases[i].picture, 321).size();
    EXPECT_LE(ours * 100,
              zlib_size(cases[i].picture, Z_DEFAULT_COMPRESSION) * cases[i].percent_of_zlib)
        << "case " << i;
  }
  const Bytes noise = random_bytes(200000, 12);
  EXPECT_LT(deflated(kEightPixels, noise, 321).size(), noise.size() + noise.size() / 50);
}

// The blocks of a zlib stream, counted by inflating it a block at a time.
std::size_t block_count(const Bytes& stream, std::size_t data_size) {
  Inflater inflater(stream, data_size);
  z_stream& z = inflater.z;
  std::size_t boundaries = 0;  // the end of the zlib header, then the end of each block
  int result = Z_OK;
  while (result == Z_OK) {
    result = inflate(&z, Z_BLOCK);
    if (result == Z_OK && (z.data_type & 128) != 0) ++boundaries;
  }
  EXPECT_EQ(result, Z_STREAM_END);
  return boundaries - 1;
}

// Bytes drawn at random from `alphabet`, which repeat too seldom to be matched much.
Bytes bytes_among(const Bytes& alphabet, std::size_t n, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes bytes(n);
  for (auto& b : bytes) b = alphabet[rng() % alphabet.size()];
  return bytes;
}

// Parts of the data whose bytes differ get blocks of their own, each a code of its own; data
// of one kind throughout stays in one block.
TEST(CellDeflate, EndsABlockWhereTheDataChanges) {
  Bytes dull;
  Bytes bright;
  for (std::uint8_t b = 0; b < 16; ++b) {
    dull.push_back(b);
    bright.push_back(static_cast<std::uint8_t>(0xF0 | b));
  }
  Bytes parts;
  for (std::uint32_t part = 0; part < 4; ++part) {
    const Bytes piece = bytes_among(part % 2 == 0 ? dull : bright, 6000, part);
    parts.insert(parts.end(), piece.begin(), piece.end());
  }
  const Bytes split = deflated(kEightPixels, parts, 321);
  EXPECT_EQ(inflated(split, parts.size()), parts);
  // A block for each part, and one now and then for the tokens where two parts meet.
  EXPECT_GE(block_count(split, parts.size()), 4u);
  // Four bits a byte, as 16 symbols take in each part, and little more; one code for the 32
  // symbols of the whole would take five.
  EXPECT_LT(split.size() * 8, parts.size() * 43 / 10);

  Bytes mixed = dull;
  mixed.insert(mixed.end(), bright.begin(), bright.end());
  const Bytes even = bytes_among(mixed, parts.size(), 9);
  EXPECT_EQ(block_count(deflated(kEightPixels, even, 321), even.size()), 1u);
}

struct DistanceCase {
  std::string name;
  CellGeometry geometry;
  std::vector<std::uint32_t> distances;
};

class RepeatDistances : public testing::TestWithParam<DistanceCase> {};

TEST_P(RepeatDistances, FollowTheGeometry) {
  EXPECT_EQ(repeat_distances(GetParam().geometry), GetParam().distances);
}

INSTANTIATE_TEST_SUITE_P(
    Geometries, RepeatDistances,
    testing::Values(
        // 4 bits a pixel: a cell of 8 pixels is 4 bytes, two of 9 pixels are 9 bytes; the
        // glyph rows above are tried a cell to either side too.
        DistanceCase{"EightPixels",
                     {321, 32, 1, 16},
                     {1, 2, 4, 317, 321, 325, 638, 642, 646, 5132, 5136, 5140}},
        DistanceCase{"NinePixels",
                     {361, 36, 1, 16},
                     {1, 2, 9, 352, 361, 370, 713, 722, 731, 5767, 5776, 5785}},
        // Scaled: each scanline twice, a text row 32 scanlines; the shifts are around the
        // glyph rows above, not the repeats; a text row above at scale 4 lies beyond reach.
        DistanceCase{"ScaleTwo",
                     {641, 64, 2, 32},
                     {1, 2, 8, 641, 1274, 1282, 1290, 2556, 2564, 2572, 20504, 20512, 20520}},
        DistanceCase{"ScaleFourNinePixels",
                     {1441, 144, 4, 64},
                     {1, 2, 18, 1441, 2882, 5746, 5764, 5782, 11510, 11528, 11546}},
        DistanceCase{"ThreeBytesAPixel",
                     {1921, 192, 1, 16},
                     {1, 2, 24, 1897, 1921, 1945, 3818, 3842, 3866, 30712, 30736, 30760}},
        DistanceCase{"NoGeometry", {0, 0, 0, 0}, {1, 2}}),
    [](const testing::TestParamInfo<DistanceCase>& param) { return param.param.name; });

}  // namespace
}  // namespace kib
