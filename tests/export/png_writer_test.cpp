// SPDX-License-Identifier: MIT
// The PNG writer's images read back: every chunk whole, and the image data, inflated by zlib,
// the very scanlines the writer was given, over the bundled art, pictures of random cells and
// of one cell, at every cell width and scale; the animated images of blinking read back frame
// by frame; pngcheck reads them too.
#include "export/png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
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

// Each byte is widened to 32 bits before its shift; left as an int, a top byte of 0x80 or more
// would reach the sign bit. Bytes 00 00 01 02 read as 258. Nothing checks the range, so the caller
// must know that four bytes follow `at`.
std::uint32_t big_endian(const Bytes& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// One zlib stream, whole, inflated.
Bytes inflated(const Bytes& stream) {
  Bytes out;
  // Zeroed, because inflateInit reads the allocator fields and next_in: null allocators select
  // zlib's own.
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  // zlib declares next_in without const unless built otherwise, but inflate only reads through it.
  z.next_in = const_cast<Bytef*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  Bytes buffer(1 << 16);
  int result = Z_OK;
  // Each round hands inflate the empty buffer again, so output of any length fits: 150000 bytes
  // come out as 65536, 65536 and 18928. A stream cut short cannot loop for ever, since inflate
  // returns Z_BUF_ERROR once it can make no progress.
  while (result == Z_OK) {
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    result = inflate(&z, Z_NO_FLUSH);
    // avail_out is what inflate left unused, so only the part of the buffer before it is output of
    // this round.
    out.insert(out.end(), buffer.begin(), buffer.end() - z.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END) << (z.msg != nullptr ? z.msg : "");
  // Input left over would mean bytes after the end of the zlib stream, which inflate stops at
  // without an error.
  EXPECT_EQ(z.avail_in, 0u);
  inflateEnd(&z);
  return out;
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
  // `at` stands on a chunk's length field. Length, type and CRC take four bytes each, so 12 is the
  // size of a chunk without data. IHDR with its 13 bytes starts at 8, and the next chunk at 8 + 12
  // + 13 = 33.
  for (std::size_t at = signature.size(); at + 12 <= png.size();) {
    const std::uint32_t length = big_endian(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    EXPECT_LE(at + 12 + length, png.size()) << type;
    // The CRC covers the type and the data but not the length field, hence the start at `at + 4`
    // and the four bytes more than `length`.
    const uLong crc = crc32(0, png.data() + at + 4, length + 4);
    EXPECT_EQ(crc, big_endian(png, at + 8 + length)) << type;
    if (type == "IHDR") {
      image.width = big_endian(png, at + 8);
      image.height = big_endian(png, at + 12);
    }
    // The IDAT chunks are slices of a single zlib stream, cut anywhere, so they are joined here
    // and inflated only after the loop.
    if (type == "IDAT")
      idat.insert(idat.end(), png.begin() + static_cast<std::ptrdiff_t>(at + 8),
                  png.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
    last = type;
    at += 12 + length;
  }
  // Fails too if the loop met no chunk at all, since `last` is then still empty.
  EXPECT_EQ(last, "IEND");
  image.data = inflated(idat);
  return image;
}

// Runs the writer into memory instead of a file, with open_memstream standing in for the FILE it
// expects.
Bytes png_of(const PixelRows& pixels) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  EXPECT_TRUE(write_png(pixels, out));
  // The stream has to be closed before the copy: `buffer` and `size` are only brought up to date
  // by a flush or close. The buffer then belongs to the caller, who releases it with free.
  std::fclose(out);
  Bytes png(buffer, buffer + size);
  std::free(buffer);
  return png;
}

// What the writer is given: each scanline after a filter byte of 0.
Bytes scanlines_of(const PixelRows& pixels) {
  // Ends up with height × (1 + scanline_bytes) bytes, the even spacing that band_of counts on to
  // find a scanline.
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
  // Rows that scroll off the top of the screen are kept, because the picture is put together from
  // them and the page still showing at the end.
  options.departed_rows_kept = kPictureMaxRows;
  MemoryConsole machine(options, std::move(disk));
  Console console = machine.console();
  ViewerState fields;
  auto viewer = std::make_unique<Viewer>(console, fields);
  acquire_scrollback(viewer->render, [](std::int32_t) { return std::uint16_t{0}; });
  // Must be the name the disk was given above, and be set before draw_file, which is passed no
  // name of its own.
  set_text(fields.FileName, "ART.ANS");
  draw_file(*viewer);
  close_view_file(*viewer);
  return whole_picture(machine.departed_rows(), machine.departed_colours(),
                       machine.departed_rows_dropped(), viewer->page(), viewer->colours(), false);
}

Picture bundled_art(const std::string& name) {
  std::ifstream in(std::string(KIB_ART_DIR) + "/" + name, std::ios::binary);
  // Stream buffer iterators take every byte as it is, whitespace included. A file that cannot be
  // opened gives an empty string, which the next check reports by name.
  const std::string art((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(art.empty()) << name;
  Picture picture = drawn_picture(art);
  // Guards against a drawing that failed quietly: a nearly empty picture would still pass the
  // comparison of scanlines.
  EXPECT_GT(picture.rows(), 8u) << name;
  return picture;
}

// The output of mt19937 for a given seed is fixed by the C++ standard, so a failing picture comes
// back on the next run.
Picture random_cells(std::size_t rows, std::uint32_t seed) {
  std::mt19937 rng(seed);
  Picture picture;
  picture.cells.resize(rows * kRowBytes);
  for (auto& byte : picture.cells) byte = static_cast<std::uint8_t>(rng());
  // The parity of the seed picks the meaning of attribute bit 7: seed 2 gives bright backgrounds,
  // seeds 1 and 3 leave it as blinking.
  picture.ice = seed % 2 == 0;
  return picture;
}

// Cells are stored as pairs, the character code and then the attribute, whose high digit is the
// background and low digit the foreground: 0x1E is yellow on blue.
Picture one_cell(std::size_t rows, std::uint8_t code, std::uint8_t attr) {
  Picture picture;
  for (std::size_t cell = 0; cell < rows * kScreenCols; ++cell) {
    picture.cells.push_back(code);
    picture.cells.push_back(attr);
  }
  return picture;
}

// `make` is a plain function pointer, which a lambda without captures converts to. The picture is
// thus built when a test calls it, not when the tests are registered.
struct PictureCase {
  std::string name;
  Picture (*make)();
};

// Built on first use, so it is ready whenever the test registration asks for it. A test's
// parameter is an index into this list, and the names become part of test names, so they must be
// unique and hold only letters, digits or underscores.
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

// Each entry is the cell width and then the scale.
const std::vector<PixelLayout>& layouts() {
  static const std::vector<PixelLayout> all = {{8, 1}, {9, 1}, {8, 2}, {9, 3}, {8, 4}, {9, 4}};
  return all;
}

using ImageCase = std::tuple<std::size_t, std::size_t>;  // picture, layout

class PngImages : public testing::TestWithParam<ImageCase> {
 protected:
  void SetUp() override {
    // Loaded afresh for each test. A skip in SetUp keeps the test body from running, so the bodies
    // may dereference `font_.font` unchecked.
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
  // Compared as a bool, so a failure says only that the data differ and prints no bytes.
  EXPECT_TRUE(image.data == expected);
}

// Nine pictures by six layouts make 54 tests, each named after its pair, such as NeonCell8Scale1.
INSTANTIATE_TEST_SUITE_P(PicturesAndLayouts, PngImages,
                         testing::Combine(testing::Range<std::size_t>(0, picture_cases().size()),
                                          testing::Range<std::size_t>(0, layouts().size())),
                         [](const testing::TestParamInfo<ImageCase>& param) {
                           const PixelLayout& layout = layouts()[std::get<1>(param.param)];
                           return picture_cases()[std::get<0>(param.param)].name + "Cell" +
                                  std::to_string(layout.cell_width) + "Scale" +
                                  std::to_string(layout.scale);
                         });

// An animated image's frames as its chunks give them.
struct ReadFrame {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // The frame's top left corner within the whole image, in pixels.
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  // The delay in seconds is the numerator over the denominator.
  std::uint16_t delay_numerator = 0;
  std::uint16_t delay_denominator = 0;
  std::uint8_t dispose = 0;
  std::uint8_t blend = 0;
  bool default_image = false;  // its data are the IDAT chunks
  std::size_t data_chunks = 0;
  Bytes data;  // inflated: each scanline with its filter byte
};

// `frame_count` is what the file claims and `frames` what its fcTL chunks deliver; they are kept
// apart so that a test can check both.
struct ReadAnimation {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t frame_count = 0;  // as acTL says
  // 0 stands for endless repetition.
  std::uint32_t plays = 0;
  std::vector<std::string> chunks;  // every chunk's type, in order
  std::vector<ReadFrame> frames;
};

// The shift is done in int, which holds any two bytes, and the result is narrowed after: 00 46
// reads as 70.
std::uint16_t big_endian16(const Bytes& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// Reads the chunks of an APNG, each one's CRC checked and every sequence number (of fcTL and
// fdAT chunks alike) the one after the last, and inflates each frame's data with zlib.
ReadAnimation read_apng(const Bytes& png) {
  ReadAnimation animation;
  // The compressed data of frame f, grown in step with `animation.frames`: each fcTL adds one
  // entry to both.
  std::vector<Bytes> streams;
  std::uint32_t next_sequence = 0;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = big_endian(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    EXPECT_LE(at + 12 + length, png.size()) << type;
    EXPECT_EQ(crc32(0, png.data() + at + 4, length + 4), big_endian(png, at + 8 + length)) << type;
    const std::size_t data = at + 8;
    // Adds this chunk's data, from `from` to its end, to the newest frame's stream.
    const auto append = [&](std::size_t from) {
      EXPECT_FALSE(streams.empty()) << type << " before any fcTL";
      // The check above records a failure but does not stop, and back() on an empty vector is
      // undefined.
      if (streams.empty()) return;
      streams.back().insert(streams.back().end(), png.begin() + static_cast<std::ptrdiff_t>(from),
                            png.begin() + static_cast<std::ptrdiff_t>(data + length));
      ++animation.frames.back().data_chunks;
    };
    animation.chunks.push_back(type);
    if (type == "IHDR") {
      animation.width = big_endian(png, data);
      animation.height = big_endian(png, data + 4);
    } else if (type == "acTL") {
      EXPECT_EQ(length, 8u);
      animation.frame_count = big_endian(png, data);
      animation.plays = big_endian(png, data + 4);
    } else if (type == "fcTL") {
      EXPECT_EQ(length, 26u);
      // fcTL and fdAT draw on one counter that starts at 0. Two frames with the first in IDAT
      // chunks give fcTL 0, fcTL 1, fdAT 2, fdAT 3 and so on; IDAT carries no number.
      EXPECT_EQ(big_endian(png, data), next_sequence++) << "fcTL";
      ReadFrame frame;
      frame.width = big_endian(png, data + 4);
      frame.height = big_endian(png, data + 8);
      frame.x = big_endian(png, data + 12);
      frame.y = big_endian(png, data + 16);
      frame.delay_numerator = big_endian16(png, data + 20);
      frame.delay_denominator = big_endian16(png, data + 22);
      frame.dispose = png[data + 24];
      frame.blend = png[data + 25];
      animation.frames.push_back(frame);
      streams.emplace_back();
    } else if (type == "IDAT") {
      // An fcTL ahead of the IDAT chunks makes the default image a frame of the animation.
      if (!animation.frames.empty()) animation.frames.back().default_image = true;
      append(data);
    } else if (type == "fdAT") {
      EXPECT_EQ(big_endian(png, data), next_sequence++) << "fdAT";
      // The first four bytes of fdAT are its sequence number, not compressed data, and would
      // corrupt the stream if kept.
      append(data + 4);
    }
    at += 12 + length;
  }
  // Left until all chunks are read, since a frame's stream may be spread over several of them.
  for (std::size_t f = 0; f < streams.size(); ++f) animation.frames[f].data = inflated(streams[f]);
  return animation;
}

// `band` gives the scanlines of `second` that make up the second frame, from begin up to but not
// including end. The stream is closed before the copy for the same reason as in png_of.
Bytes two_frame_png_of(const PixelRows& first, const PixelRows& second, ScanlineBand band) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  EXPECT_TRUE(write_two_frame_png(first, second, band, kBlinkPhaseDelay, out));
  std::fclose(out);
  Bytes png(buffer, buffer + size);
  std::free(buffer);
  return png;
}

// The scanlines of `band` as the writer is given them.
Bytes band_of(const Bytes& scanlines, const PixelRows& pixels, ScanlineBand band) {
  // The 1 is the filter byte. With scanlines of 320 bytes, the band from 32 to 80 covers bytes
  // 10272 up to 25680.
  const std::size_t line = 1 + pixels.scanline_bytes();
  return Bytes(scanlines.begin() + static_cast<std::ptrdiff_t>(band.begin * line),
               scanlines.begin() + static_cast<std::ptrdiff_t>(band.end * line));
}

// A picture of six rows whose rows 2 and 4 hold a blinking cell: yellow X on black, blinking,
// beside a steady one.
Picture two_blinking_rows() {
  Picture picture = one_cell(6, 'X', 0x1E);
  // Offset 1 is the attribute of the row's first cell. In 0x8E bit 7 is blinking, the background 0
  // and the foreground 14. Row 3 does not blink but lies between two that do, so a single range
  // has to take it in.
  for (const std::size_t row : {2, 4}) picture.cells[row * kRowBytes + 1] = 0x8E;
  return picture;
}

struct BlinkCase {
  std::string name;
  Picture (*make)();
  PixelLayout layout;
};

class BlinkingImages : public testing::TestWithParam<BlinkCase> {
 protected:
  void SetUp() override {
    font_ = load_psf_font(kDefaultFontPaths[0], GlyphOrder::kByCode);
    if (!font_.font) GTEST_SKIP() << "no console-data font";
  }
  FontLoad font_;
};

// The default image is the first frame, the shown phase, whole; the second frame the hidden
// phase over the blinking rows' scanlines; both 16/70 s, played for ever.
TEST_P(BlinkingImages, ReadBackFrameByFrame) {
  const BlinkCase& c = GetParam();
  const Picture picture = c.make();
  const PixelRows shown(picture, *font_.font, c.layout);
  const PixelRows hidden(picture, *font_.font, c.layout, BlinkPhase::kHidden);
  const std::optional<TextRows> rows = blinking_rows(picture);
  // Stops the test here when nothing blinks, because `rows` is dereferenced below.
  ASSERT_TRUE(rows);
  const std::size_t text_row = kGlyphHeight * static_cast<std::size_t>(c.layout.scale);
  // Text rows become scanlines: with glyphs 16 high at scale 2, rows 2 up to 5 are scanlines 64 up
  // to 160.
  const ScanlineBand band{rows->first * text_row, rows->end * text_row};
  const ReadAnimation animation = read_apng(two_frame_png_of(shown, hidden, band));
  EXPECT_EQ(animation.width, shown.width());
  EXPECT_EQ(animation.height, shown.height());
  EXPECT_EQ(animation.frame_count, 2u);
  EXPECT_EQ(animation.plays, 0u);
  // Asserted, since the lines below reach four chunks in and take the last one.
  ASSERT_GE(animation.chunks.size(), 7u);
  // acTL has to come before the image data, and so does the first fcTL for the default image to
  // count as a frame.
  EXPECT_EQ(std::vector(animation.chunks.begin(), animation.chunks.begin() + 4),
            (std::vector<std::string>{"IHDR", "PLTE", "acTL", "fcTL"}));
  EXPECT_EQ(animation.chunks.back(), "IEND");
  ASSERT_EQ(animation.frames.size(), 2u);
  const ReadFrame& first = animation.frames[0];
  const ReadFrame& second = animation.frames[1];
  EXPECT_TRUE(first.default_image);
  EXPECT_FALSE(second.default_image);
  for (const ReadFrame& frame : animation.frames) {
    EXPECT_EQ(frame.width, shown.width());
    EXPECT_EQ(frame.x, 0u);
    EXPECT_EQ(frame.delay_numerator, 16);
    EXPECT_EQ(frame.delay_denominator, 70);
    // Dispose 0 leaves the canvas as it is and blend 0 overwrites pixels, so the second frame
    // replaces only its band and the first stays visible around it.
    EXPECT_EQ(frame.dispose, 0);
    EXPECT_EQ(frame.blend, 0);
  }
  EXPECT_EQ(first.height, shown.height());
  EXPECT_EQ(first.y, 0u);
  EXPECT_EQ(second.y, band.begin);
  EXPECT_EQ(second.height, band.end - band.begin);
  const Bytes shown_lines = scanlines_of(shown);
  const Bytes hidden_lines = scanlines_of(hidden);
  EXPECT_TRUE(first.data == shown_lines);
  EXPECT_TRUE(second.data == band_of(hidden_lines, hidden, band));
  // Without this, two identical phases would pass the checks above.
  EXPECT_FALSE(second.data == band_of(shown_lines, shown, band)) << "nothing was hidden";
}

// The random picture's seed is odd, which leaves iCE colours off, so attribute bit 7 means
// blinking there.
INSTANTIATE_TEST_SUITE_P(
    Pictures, BlinkingImages,
    testing::Values(BlinkCase{"TwoBlinkingRows", two_blinking_rows, {8, 1}},
                    BlinkCase{"TwoBlinkingRowsNinePixelsScale2", two_blinking_rows, {9, 2}},
                    // Every row: the hidden frame's data span many fdAT chunks.
                    BlinkCase{"RandomCells", [] { return random_cells(300, 3); }, {8, 2}}),
    [](const testing::TestParamInfo<BlinkCase>& param) { return param.param.name; });

// Uses a font made up here, so unlike the parameterised tests it runs without the console fonts. A
// pixel takes four bits: two cells of 8 pixels fill 8 bytes. The hidden cell shows its background,
// 1, in all pixels, giving 0x11 four times; the steady one shows its solid glyph in colour 14,
// giving 0xEE four times.
TEST(BlinkingImages, TheHiddenPhaseDrawsABlinkingCellInItsBackground) {
  Font font;
  for (std::uint8_t& row : font.bytes) row = 0xFF;  // every glyph solid
  Picture picture;
  picture.columns = 2;
  picture.cells = {'X', 0x9E, 'X', 0x1E};  // yellow on blue, blinking, then steady
  const PixelRows hidden(picture, font, {8, 1}, BlinkPhase::kHidden);
  Bytes line(hidden.scanline_bytes());
  // Any scanline of the glyph would do, as every one is solid.
  hidden.scanline(5, line.data());
  EXPECT_EQ(line, (Bytes{0x11, 0x11, 0x11, 0x11, 0xEE, 0xEE, 0xEE, 0xEE}));
}

// pngcheck, a reader of its own, finds every chunk of the images sound.
TEST(PngImages, PassPngcheck) {
  if (std::system("command -v pngcheck >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pngcheck";
  const FontLoad font = load_psf_font(kDefaultFontPaths[0], GlyphOrder::kByCode);
  if (!font.font) GTEST_SKIP() << "no console-data font";
  // The process id keeps test processes running at the same time from writing over each other's
  // file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("kib_pngcheck_" + std::to_string(getpid()) + ".png");
  for (const PictureCase& c : picture_cases()) {
    for (const PixelLayout& layout : {PixelLayout{8, 1}, PixelLayout{9, 4}}) {
      const Bytes png = png_of(PixelRows(c.make(), *font.font, layout));
      // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
      // and closed before pngcheck opens it.
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(png.data()),
                 static_cast<std::streamsize>(png.size()));
      // The verdict is the exit status; only standard output is dropped, so complaints on standard
      // error still show.
      const std::string command = "pngcheck -q " + file.string() + " >/dev/null";
      EXPECT_EQ(std::system(command.c_str()), 0) << c.name << " " << layout.cell_width;
    }
  }
  // An animated image: pngcheck knows no APNG chunk, and reads them as sound chunks of their
  // own, CRCs and all, around a sound default image.
  const Picture blinking = random_cells(60, 1);
  const PixelRows shown(blinking, *font.font, {9, 2});
  const PixelRows hidden(blinking, *font.font, {9, 2}, BlinkPhase::kHidden);
  // The band only has to lie within the image: what is checked here is the soundness of the
  // chunks, not which rows blink.
  const Bytes png = two_frame_png_of(shown, hidden, {32, 640});
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  EXPECT_EQ(std::system(("pngcheck -q " + file.string() + " >/dev/null").c_str()), 0);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kib
