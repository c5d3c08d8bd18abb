// SPDX-License-Identifier: MIT
// The PNG writer's images read back: every chunk whole, and the image data, inflated by zlib,
// the very scanlines the writer was given, over the bundled art, pictures of random cells and
// of one cell, at every cell width and scale; pngcheck reads them too.
#include "export/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "console/memory/memory_console.h"
#include "console/memory/memory_disk.h"
#include "pixels/picture.h"
#include "pixels/pixel_rows.h"
#include "pixels/psf_font.h"
#include "render/text.h"
#include "shell/viewer.h"

namespace kib {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t big_endian(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

struct ReadImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Bytes data;  // the image data inflated: each scanline with its filter byte
};

// Reads the chunks of `png`, each one's CRC checked, and inflates the image data with zlib.
ReadImage read_png(const Bytes& png) {
  ReadImage image;
  const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  Bytes idat;
  std::string last;
  for (std::size_t at = signature.size(); at + 12 <= png.size();) {
    const std::uint32_t length = big_endian(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    EXPECT_LE(at + 12 + length, png.size()) << type;
    const uLong crc = crc32(0, png.data() + at + 4, length + 4);
    EXPECT_EQ(crc, big_endian(png, at + 8 + length)) << type;
    if (type == "IHDR") {
      image.width = big_endian(png, at + 8);
      image.height = big_endian(png, at + 12);
    }
    if (type == "IDAT")
      idat.insert(idat.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    last = type;
    at += 12 + length;
  }
  EXPECT_EQ(last, "IEND");
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = idat.data();
  z.avail_in = static_cast<uInt>(idat.size());
  Bytes buffer(1 << 16);
  int result = Z_OK;
  while (result == Z_OK) {
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    result = inflate(&z, Z_NO_FLUSH);
    image.data.insert(image.data.end(), buffer.begin(), buffer.end() - z.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END) << (z.msg != nullptr ? z.msg : "");
  EXPECT_EQ(z.avail_in, 0u);
  inflateEnd(&z);
  return image;
}

Bytes png_of(const PixelRows& pixels) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  EXPECT_TRUE(write_png(pixels, out));
  std::fclose(out);
  Bytes png(buffer, buffer + size);
  std::free(buffer);
  return png;
}

// What the writer is given: each scanline after a filter byte of 0.
Bytes scanlines_of(const PixelRows& pixels) {
  Bytes data;
  Bytes line(pixels.scanline_bytes());
  for (std::size_t y = 0; y < pixels.height(); ++y) {
    pixels.scanline(y, line.data());
    data.push_back(0);
    data.insert(data.end(), line.begin(), line.end());
  }
  return data;
}

// The whole picture of `art` drawn by the viewer on an in-memory machine, as kibrender draws it.
Picture drawn_picture(const std::string& art) {
  auto disk = std::make_unique<MemoryDisk>();
  disk->add_file("ART.ANS", art);
  MemoryConsoleOptions options;
  options.departed_rows_kept = kPictureMaxRows;
  MemoryConsole machine(options, std::move(disk));
  Console console = machine.console();
  ViewerState fields;
  auto viewer = std::make_unique<Viewer>(console, fields);
  acquire_scrollback(viewer->render, [](std::int32_t) { return std::uint16_t{0}; });
  set_text(fields.FileName, "ART.ANS");
  draw_file(*viewer);
  close_view_file(*viewer);
  return whole_picture(machine.departed_rows(), machine.departed_colours(),
                       machine.departed_rows_dropped(), viewer->page(), viewer->colours(), false);
}

Picture bundled_art(const std::string& name) {
  std::ifstream in(std::string(KIB_ART_DIR) + "/" + name, std::ios::binary);
  const std::string art((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(art.empty()) << name;
  Picture picture = drawn_picture(art);
  EXPECT_GT(picture.rows(), 8u) << name;
  return picture;
}

Picture random_cells(std::size_t rows, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Picture picture;
  picture.cells.resize(rows * kRowBytes);
  for (auto& byte : picture.cells) byte = static_cast<std::uint8_t>(rng());
  picture.ice = seed % 2 == 0;
  return picture;
}

Picture one_cell(std::size_t rows, std::uint8_t code, std::uint8_t attr) {
  Picture picture;
  for (std::size_t cell = 0; cell < rows * kScreenCols; ++cell) {
    picture.cells.push_back(code);
    picture.cells.push_back(attr);
  }
  return picture;
}

struct PictureCase {
  std::string name;
  Picture (*make)();
};

const std::vector<PictureCase>& picture_cases() {
  static const std::vector<PictureCase> cases = {
      {"Neon", [] { return bundled_art("NEON.ANS"); }},
      {"Stars", [] { return bundled_art("STARS.ANS"); }},
      {"Sunset", [] { return bundled_art("SUNSET.ANS"); }},
      {"Tower", [] { return bundled_art("TOWER.ANS"); }},
      {"RandomCells", [] { return random_cells(60, 1); }},
      {"RandomCellsIce", [] { return random_cells(25, 2); }},
      {"OneShadeCell", [] { return one_cell(300, 0xB1, 0x1E); }},
      {"OneLetterCell", [] { return one_cell(40, 'K', 0x4F); }},
      {"OneRow", [] { return one_cell(1, 0xDC, 0x07); }},
  };
  return cases;
}

const std::vector<PixelLayout>& layouts() {
  static const std::vector<PixelLayout> all = {{8, 1}, {9, 1}, {8, 2}, {9, 3}, {8, 4}, {9, 4}};
  return all;
}

using ImageCase = std::tuple<std::size_t, std::size_t>;  // picture, layout

class PngImages : public testing::TestWithParam<ImageCase> {
 protected:
  void SetUp() override {
    font_ = load_psf_font(kDefaultFontPaths[0], GlyphOrder::kByCode);
    if (!font_.font) GTEST_SKIP() << "no console-data font";
  }
  FontLoad font_;
};

TEST_P(PngImages, InflateToTheScanlinesTheWriterWasGiven) {
  const auto [picture_index, layout_index] = GetParam();
  const Picture picture = picture_cases()[picture_index].make();
  const PixelRows pixels(picture, *font_.font, layouts()[layout_index]);
  const ReadImage image = read_png(png_of(pixels));
  EXPECT_EQ(image.width, pixels.width());
  EXPECT_EQ(image.height, pixels.height());
  const Bytes expected = scanlines_of(pixels);
  ASSERT_EQ(image.data.size(), expected.size());
  EXPECT_TRUE(image.data == expected);
}

INSTANTIATE_TEST_SUITE_P(PicturesAndLayouts, PngImages,
                         testing::Combine(testing::Range<std::size_t>(0, picture_cases().size()),
                                          testing::Range<std::size_t>(0, layouts().size())),
                         [](const testing::TestParamInfo<ImageCase>& param) {
                           const PixelLayout& layout = layouts()[std::get<1>(param.param)];
                           return picture_cases()[std::get<0>(param.param)].name + "Cell" +
                                  std::to_string(layout.cell_width) + "Scale" +
                                  std::to_string(layout.scale);
                         });

// pngcheck, a reader of its own, finds every chunk of the images sound.
TEST(PngImages, PassPngcheck) {
  if (std::system("command -v pngcheck >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pngcheck";
  const FontLoad font = load_psf_font(kDefaultFontPaths[0], GlyphOrder::kByCode);
  if (!font.font) GTEST_SKIP() << "no console-data font";
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("kib_pngcheck_" + std::to_string(getpid()) + ".png");
  for (const PictureCase& c : picture_cases()) {
    for (const PixelLayout& layout : {PixelLayout{8, 1}, PixelLayout{9, 4}}) {
      const Bytes png = png_of(PixelRows(c.make(), *font.font, layout));
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()),
                 static_cast<std::streamsize>(png.size()));
      const std::string command = "pngcheck -q " + file.string() + " >/dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0) << c.name << " " << layout.cell_width;
    }
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kib
