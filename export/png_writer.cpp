// SPDX-License-Identifier: MIT
#include "export/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "console/pc/vga_palette.h"
#include "export/cell_deflate.h"

namespace kib {
namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 4;
constexpr std::uint8_t kByteDepth = 8;
constexpr std::uint8_t kIndexedColour = 3;
constexpr std::uint8_t kTrueColour = 2;
constexpr std::uint8_t kFilterNone = 0;
constexpr std::size_t kIdatBytes = 1 << 16;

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

std::size_t bits_per_pixel(PixelFormat format) {
  switch (format) {
    case PixelFormat::kIndexed4:
      return kBitDepth;
    case PixelFormat::kIndexed8:
      return kByteDepth;
    case PixelFormat::kRgb:
      break;
  }
  return 3 * kByteDepth;
}

// What the deflate encoder is told of the scanlines: their length with the filter byte, the
// bits of a cell, and how the layout repeats them.
CellGeometry geometry_of(const PixelRows& pixels) {
  const PixelLayout& layout = pixels.layout();
  const auto scale = static_cast<std::size_t>(layout.scale);
  return {.line_bytes = 1 + pixels.scanline_bytes(),
          .cell_bits =
              static_cast<std::size_t>(layout.cell_width) * scale * bits_per_pixel(pixels.format()),
          .line_repeat = scale,
          .glyph_lines = static_cast<std::size_t>(pixels.glyph_height()) * scale};
}

// Deflates the filtered scanlines into chunks of kIdatBytes of image data: IDAT chunks for
// the default image, or, given the animation's sequence numbers, fdAT chunks for a later
// frame, each opening with its number.
class ImageData {
 public:
  ImageData(ChunkWriter& png, const CellGeometry& geometry, std::uint32_t* sequence = nullptr)
      : png_(png),
        deflate_(geometry, [this](std::span<const std::uint8_t> bytes) { take(bytes); }),
        sequence_(sequence),
        prefix_(sequence != nullptr ? kSequenceBytes : 0) {
    chunk_.reserve(prefix_ + kIdatBytes);
    chunk_.resize(prefix_);
  }

  // Draws scanline `y` of `pixels`, after its filter byte, straight into the encoder's window.
  void add_scanline(const PixelRows& pixels, std::size_t y) {
    const std::span<std::uint8_t> line = deflate_.room_for(1 + pixels.scanline_bytes());
    line[0] = kFilterNone;
    pixels.scanline(y, line.data() + 1);
    deflate_.add_written(line.size());
  }
  void finish() {
    deflate_.finish();
    if (chunk_.size() > prefix_) emit();
  }

 private:
  static constexpr std::size_t kSequenceBytes = 4;

  void take(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      const std::size_t taken = std::min(bytes.size(), prefix_ + kIdatBytes - chunk_.size());
      chunk_.insert(chunk_.end(), bytes.begin(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(taken));
      bytes = bytes.subspan(taken);
      if (chunk_.size() == prefix_ + kIdatBytes) emit();
    }
  }
  void emit() {
    if (sequence_ == nullptr) {
      png_.chunk("IDAT", chunk_.data(), chunk_.size());
    } else {
      ChunkWriter::store_big_endian(chunk_.data(), (*sequence_)++);
      png_.chunk("fdAT", chunk_.data(), chunk_.size());
    }
    chunk_.resize(prefix_);
  }

  ChunkWriter& png_;
  CellDeflate deflate_;
  std::uint32_t* sequence_;
  std::size_t prefix_;
  std::vector<std::uint8_t> chunk_;
};

// The scanlines of `band`, each after its filter byte, as one stream of image data.
void write_scanlines(ChunkWriter& png, const PixelRows& pixels, ScanlineBand band,
                     std::uint32_t* sequence) {
  ImageData data(png, geometry_of(pixels), sequence);
  for (std::size_t y = band.begin; y < band.end; ++y) data.add_scanline(pixels, y);
  data.finish();
}

void store_big_endian16(std::uint8_t* out, std::uint16_t value) {
  out[0] = static_cast<std::uint8_t>(value >> 8);
  out[1] = static_cast<std::uint8_t>(value);
}

// The animation: how many frames, played over and over (0 plays: for ever).
void write_animation_control(ChunkWriter& png, std::uint32_t frames) {
  std::array<std::uint8_t, 8> control{};
  ChunkWriter::store_big_endian(&control[0], frames);
  png.chunk("acTL", control.data(), control.size());
}

// A frame of the image's full width over the scanlines of `band`, shown for `delay`, left as
// it is when the next frame comes (dispose op 0), its pixels replacing those below (blend op 0).
void write_frame_control(ChunkWriter& png, std::uint32_t& sequence, const PixelRows& pixels,
                         ScanlineBand band, FrameDelay delay) {
  std::array<std::uint8_t, 26> control{};
  ChunkWriter::store_big_endian(&control[0], sequence++);
  ChunkWriter::store_big_endian(&control[4], static_cast<std::uint32_t>(pixels.width()));
  ChunkWriter::store_big_endian(&control[8], static_cast<std::uint32_t>(band.end - band.begin));
  ChunkWriter::store_big_endian(&control[16], static_cast<std::uint32_t>(band.begin));
  store_big_endian16(&control[20], delay.numerator);
  store_big_endian16(&control[22], delay.denominator);
  png.chunk("fcTL", control.data(), control.size());
}

}  // namespace

bool write_png(const PixelRows& pixels, std::FILE* out) {
  ChunkWriter png(out);
  png.signature();
  write_header(png, pixels);
  write_scanlines(png, pixels, {0, pixels.height()}, nullptr);
  png.chunk("IEND", nullptr, 0);
  return png.ok() && std::fflush(out) == 0;
}

bool write_two_frame_png(const PixelRows& first, const PixelRows& second, ScanlineBand band,
                         FrameDelay delay, std::FILE* out) {
  ChunkWriter png(out);
  png.signature();
  write_header(png, first);
  write_animation_control(png, 2);
  std::uint32_t sequence = 0;
  write_frame_control(png, sequence, first, {0, first.height()}, delay);
  write_scanlines(png, first, {0, first.height()}, nullptr);
  write_frame_control(png, sequence, second, band, delay);
  write_scanlines(png, second, band, &sequence);
  png.chunk("IEND", nullptr, 0);
  return png.ok() && std::fflush(out) == 0;
}

}  // namespace kib
