// SPDX-License-Identifier: MIT
#include "export/png_writer.h"

#include <zlib.h>

#include <array>
#include <string_view>
#include <vector>

#include "console/pc/vga_palette.h"

namespace kib {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 4;
constexpr std::uint8_t kByteDepth = 8;
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::size_t kIdatBytes = 1 << 16;

// The match search, chosen by measuring art files (bench/compare_converters.py): in a text
// picture the scanline above repeats most of a scanline, but zlib's hash chain reaches it only
// past the many repeats within the scanline itself, so the chain must be long. Levels 1-3 take
// the first match found with no lazy second look; with every matched string still hashed
// (kMaxInsert 258: at 128 the pictures are 10% bigger), a chain of 240 and the search ending at
// a match of 64, that finds as many long matches as level 6 did with a chain of 160, for about
// 25% less time. A shorter chain or nice length costs bytes fast (chain 160: 3% bigger; nice
// 48 at chain 200: 6%); memLevel and the window size change little. libdeflate's level 7, a little
// faster, writes 5% more, and needs the whole image in memory where zlib takes a scanline at a
// time.
constexpr int kLevel = 3;
constexpr int kGoodLength = 8;  // unused by levels 1-3: they make no second look
constexpr int kMaxInsert = 258;
constexpr int kNiceLength = 64;
constexpr int kMaxChain = 240;

class ChunkWriter {
 public:
  explicit ChunkWriter(std::FILE* out) : out_(out) {}

  void signature() { put(kSignature.data(), kSignature.size()); }
  void chunk(std::string_view type, const std::uint8_t* data, std::size_t size) {
    std::array<std::uint8_t, 4> length{};
    store_big_endian(length.data(), static_cast<std::uint32_t>(size));
    put(length.data(), length.size());
    const auto* type_bytes = reinterpret_cast<const std::uint8_t*>(type.data());
    put(type_bytes, 4);
    if (size != 0) put(data, size);
    uLong crc = crc32(0, type_bytes, 4);
    if (size != 0) crc = crc32_z(crc, data, size);
    std::array<std::uint8_t, 4> crc_bytes{};
    store_big_endian(crc_bytes.data(), static_cast<std::uint32_t>(crc));
    put(crc_bytes.data(), crc_bytes.size());
  }
  bool ok() const { return ok_; }

  static void store_big_endian(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
  }

 private:
  void put(const std::uint8_t* data, std::size_t size) {
    ok_ = ok_ && std::fwrite(data, 1, size, out_) == size;
  }
  std::FILE* out_;
  bool ok_ = true;
};

// The colour type and bit depth of each form of pixels: the smallest that holds the
// picture's colours.
void write_header(ChunkWriter& png, const PixelRows& pixels) {
  std::array<std::uint8_t, 13> header{};
  ChunkWriter::store_big_endian(&header[0], static_cast<std::uint32_t>(pixels.width()));
  ChunkWriter::store_big_endian(&header[4], static_cast<std::uint32_t>(pixels.height()));
  const bool rgb = pixels.format() == PixelFormat::kRgb;
  header[8] = pixels.format() == PixelFormat::kIndexed4 ? kBitDepth : kByteDepth;
  header[9] = rgb ? kTrueColour : kIndexedColour;  // compression, filter, interlace stay 0
  png.chunk("IHDR", header.data(), header.size());
  if (rgb) return;
  std::vector<std::uint8_t> palette;
  for (const Rgb colour : pixels.palette())
    palette.insert(palette.end(), {colour.r, colour.g, colour.b});
  png.chunk("PLTE", palette.data(), palette.size());
}

// Deflates the filtered scanlines into IDAT chunks of kIdatBytes.
class ImageData {
 public:
  explicit ImageData(ChunkWriter& png) : png_(png), out_(kIdatBytes) {
    ok_ = deflateInit2(&stream_, kLevel, Z_DEFLATED, MAX_WBITS, MAX_MEM_LEVEL - 1,
                       Z_DEFAULT_STRATEGY) == Z_OK &&
          deflateTune(&stream_, kGoodLength, kMaxInsert, kNiceLength, kMaxChain) == Z_OK;
    next_chunk();
  }
  ~ImageData() { deflateEnd(&stream_); }
  ImageData(const ImageData&) = delete;
  ImageData& operator=(const ImageData&) = delete;

  void add(std::uint8_t* bytes, std::size_t size) { run(bytes, size, Z_NO_FLUSH); }
  void finish() { run(nullptr, 0, Z_FINISH); }
  // False once zlib has refused: the image is then incomplete.
  bool ok() const { return ok_; }

 private:
  void run(std::uint8_t* bytes, std::size_t size, int flush) {
    if (!ok_) return;
    stream_.next_in = bytes;
    stream_.avail_in = static_cast<uInt>(size);
    int result = Z_OK;
    do {
      result = deflate(&stream_, flush);
      if (result < 0 && result != Z_BUF_ERROR) {
        ok_ = false;
        return;
      }
      if (stream_.avail_out == 0 || result == Z_STREAM_END) {
        png_.chunk("IDAT", out_.data(), out_.size() - stream_.avail_out);
        next_chunk();
      }
    } while (stream_.avail_in != 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  }
  void next_chunk() {
    stream_.next_out = out_.data();
    stream_.avail_out = static_cast<uInt>(out_.size());
  }

  ChunkWriter& png_;
  z_stream stream_{};
  std::vector<std::uint8_t> out_;
  bool ok_ = false;
};

}  // namespace

bool write_png(const PixelRows& pixels, std::FILE* out) {
  ChunkWriter png(out);
  png.signature();
  write_header(png, pixels);
  bool deflated = false;
  {
    ImageData data(png);
    std::vector<std::uint8_t> line(1 + pixels.scanline_bytes());
    for (std::size_t y = 0; y < pixels.height(); ++y) {
      line[0] = kFilterNone;
      pixels.scanline(y, line.data() + 1);
      data.add(line.data(), line.size());
    }
    data.finish();
    deflated = data.ok();
  }
  if (!deflated) return false;
  png.chunk("IEND", nullptr, 0);
  return png.ok() && std::fflush(out) == 0;
}

}  // namespace kib
