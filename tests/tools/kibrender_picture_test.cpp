// SPDX-License-Identifier: MIT
// kibrender --png and --utf8 from outside: the images decoded pixel by pixel against a font
// the test writes, the text read back into cells, --outdir over good and broken files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "console/pc/cp437.h"
#include "console/pc/sgr_colours.h"
#include "support/pack_writer.h"
#include "support/program_run.h"
#include "support/sauce_bytes.h"

namespace {

namespace fs = std::filesystem;

using kib::test::ProgramRun;

// Runs kibrender with `arguments` and `redirect`, a shell redirection of its standard output.
ProgramRun run(const std::string& arguments, const std::string& redirect = "") {
  return kib::test::run_program(KIBRENDER_PATH, arguments, redirect);
}

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  const auto b = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
  };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// A decoded PNG, 4-bit or 8-bit indexed or 8-bit RGB: the palette index of every pixel, or
// its colour as RRGGBB for RGB.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::vector<std::uint32_t> pixels;
  int at(std::uint32_t x, std::uint32_t y) const {
    return static_cast<int>(pixels.at(std::size_t{y} * width + x));
  }
  // The pixel's colour as RRGGBB, whatever the colour type.
  std::uint32_t rgb_at(std::uint32_t x, std::uint32_t y) const {
    const std::uint32_t pixel = pixels.at(std::size_t{y} * width + x);
    if (colour_type == 2) return pixel;
    const auto& entry = palette.at(pixel);
    return std::uint32_t{entry[0]} << 16 | std::uint32_t{entry[1]} << 8 | entry[2];
  }
};

// Reads the chunks, checking each one's CRC, and unfilters the scanlines (filter type 0, the
// only one the images of this kind need to be read here).
Image decode_png(const std::string& png) {
  Image image;
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = big_endian(png, at);
    const std::string type = png.substr(at + 4, 4);
    const std::string data = png.substr(at + 8, length);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4);
    EXPECT_EQ(crc, big_endian(png, at + 8 + length)) << type;
    if (type == "IHDR") {
      image.width = big_endian(data, 0);
      image.height = big_endian(data, 4);
      image.bit_depth = data[8];
      image.colour_type = data[9];
    } else if (type == "PLTE") {
      for (std::size_t i = 0; i + 2 < data.size(); i += 3)
        image.palette.push_back({static_cast<std::uint8_t>(data[i]),
                                 static_cast<std::uint8_t>(data[i + 1]),
                                 static_cast<std::uint8_t>(data[i + 2])});
    } else if (type == "IDAT") {
      compressed += data;
    }
    at += 12 + length;
  }
  const bool rgb = image.colour_type == 2;
  const std::size_t stride = 1 + (rgb                    ? 3 * image.width
                                  : image.bit_depth == 8 ? image.width
                                                         : (image.width + 1) / 2);
  std::vector<std::uint8_t> raw(stride * image.height);
  uLongf size = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(compressed.data()),
                       compressed.size()),
            Z_OK);
  EXPECT_EQ(size, raw.size());
  for (std::uint32_t y = 0; y < image.height; ++y) {
    EXPECT_EQ(raw[y * stride], 0) << "filter of scanline " << y;
    const std::uint8_t* line = &raw[y * stride + 1];
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (rgb) {
        image.pixels.push_back(std::uint32_t{line[3 * x]} << 16 |
                               std::uint32_t{line[3 * x + 1]} << 8 | line[3 * x + 2]);
      } else if (image.bit_depth == 8) {
        image.pixels.push_back(line[x]);
      } else {
        image.pixels.push_back(x % 2 == 0 ? line[x / 2] >> 4 : line[x / 2] & 0x0F);
      }
    }
  }
  return image;
}

// The test's font: glyph g's row y is a pattern of its own, so that a pixel tells which glyph
// was drawn. Its Unicode table names, for glyph g, the character of code 255 - g, except the
// code kUnnamed, which the table leaves out.
constexpr int kGlyphs = 256;
constexpr std::uint8_t kUnnamed = 'Q';
std::uint8_t glyph_row(int glyph, int y) {
  return static_cast<std::uint8_t>(glyph * 37 + y * 11 + 1);
}
// The bits drawn for `code` at glyph row y with the test's font.
std::uint8_t test_font_row(std::uint8_t code, int y) {
  return glyph_row(code == kUnnamed ? code : 255 - code, y);
}

std::string utf8_of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string little_endian(std::uint32_t value) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
  return out;
}

std::string psf2_font(std::uint32_t width, std::uint32_t height) {
  std::string font = "\x72\xb5\x4a\x86";
  const std::uint32_t glyph_bytes = (width + 7) / 8 * height;
  for (std::uint32_t v : {0u, 32u, 1u, std::uint32_t{kGlyphs}, glyph_bytes, height, width})
    font += little_endian(v);
  for (int g = 0; g < kGlyphs; ++g)
    for (std::uint32_t y = 0; y < glyph_bytes; ++y)
      font += static_cast<char>(glyph_row(g, static_cast<int>(y)));
  for (int g = 0; g < kGlyphs; ++g) {
    const auto code = static_cast<std::uint8_t>(255 - g);
    if (code != kUnnamed && code != 0 && code != 0xFF) font += utf8_of(kib::cp437_code_point(code));
    font += '\xff';
  }
  return font;
}

// The same glyphs and table as a PSF1 font: 256 glyphs, the table in UTF-16 units.
std::string psf1_font() {
  std::string font = "\x36\x04\x02\x10";
  for (int g = 0; g < kGlyphs; ++g)
    for (int y = 0; y < 16; ++y) font += static_cast<char>(glyph_row(g, y));
  const auto unit = [&font](std::uint16_t u) {
    font += static_cast<char>(u & 0xFF);
    font += static_cast<char>(u >> 8);
  };
  for (int g = 0; g < kGlyphs; ++g) {
    const auto code = static_cast<std::uint8_t>(255 - g);
    if (code != kUnnamed && code != 0 && code != 0xFF) {
      unit(static_cast<std::uint16_t>(kib::cp437_code_point(code)));
    }
    unit(0xFFFF);
  }
  return font;
}

void write_gzipped(const std::string& path, const std::string& content) {
  gzFile out = gzopen(path.c_str(), "wb");
  gzwrite(out, content.data(), static_cast<unsigned>(content.size()));
  gzclose(out);
}

class KibrenderPicture : public kib::test::TestFolder {
 protected:
  KibrenderPicture() : TestFolder("kibpicture"), font_(file("test.psf", psf2_font(8, 16))) {}

  Image png_of(const std::string& art, const std::string& options = "") {
    const ProgramRun r = run("--png --font " + font_ + " " + options + " " + file("art.ans", art));
    EXPECT_EQ(r.status, 0);
    return decode_png(r.out);
  }

  // Checks the 8 x 16 pixels of cell (row, col) drawn with the test's font.
  void expect_cell(const Image& image, int row, int col, std::uint8_t code, int fore, int back,
                   int cell_width = 8) {
    for (int y = 0; y < 16; ++y) {
      const std::uint8_t bits = test_font_row(code, y);
      for (int x = 0; x < 8; ++x) {
        const int want = (bits & (0x80 >> x)) != 0 ? fore : back;
        ASSERT_EQ(image.at(col * cell_width + x, row * 16 + y), want)
            << "cell (" << row << ", " << col << ") pixel (" << x << ", " << y << ")";
      }
    }
  }

  std::string font_;
};

TEST_F(KibrenderPicture, GlyphsFromTheFontsTableInTheirColoursAndTheVgaPalette) {
  const std::string psf1 = file("test1.psf", psf1_font());
  const std::string gzipped = (dir_ / "test2.psf.gz").string();
  write_gzipped(gzipped, psf2_font(8, 16));
  Image image;
  for (const std::string& font : {font_, psf1, gzipped}) {
    SCOPED_TRACE(font);
    image = png_of("\x1b[1;31;44mA\xdb\r\n\x1b[0;32mQ\x01", "--font " + font);
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 32u);
    expect_cell(image, 0, 0, 'A', 12, 1);
    expect_cell(image, 0, 1, 0xDB, 12, 1);
    expect_cell(image, 1, 0, kUnnamed, 2, 0);  // not in the table: glyph N
    expect_cell(image, 1, 1, 0x01, 2, 0);
    expect_cell(image, 1, 2, ' ', 7, 0);
  }
  EXPECT_EQ(image.bit_depth, 4);
  EXPECT_EQ(image.colour_type, 3);  // indexed
  ASSERT_EQ(image.palette.size(), 16u);
  for (int pc = 0; pc < 16; ++pc) {
    const kib::Rgb rgb = kib::vga_rgb(pc);
    EXPECT_EQ(image.palette[pc], (std::array<std::uint8_t, 3>{rgb.r, rgb.g, rgb.b}));
  }
}

// Art with colours of its own: the smallest colour type that holds every colour shown.
struct ColourTypeCase {
  const char* name;
  int colours;  // own foregrounds, one cell each, on the VGA's black
  int bit_depth;
  int colour_type;
};

class PngColourTypes : public KibrenderPicture,
                       public testing::WithParamInterface<ColourTypeCase> {};

TEST_P(PngColourTypes, HoldEveryColourShown) {
  const ColourTypeCase& c = GetParam();
  std::string art;
  for (int n = 0; n < c.colours; ++n) {
    art += "\x1b[38;2;" + std::to_string(n % 256) + ";" + std::to_string(n / 256) + ";9m\xdb";
  }
  const Image image = png_of(art);
  EXPECT_EQ(image.bit_depth, c.bit_depth);
  EXPECT_EQ(image.colour_type, c.colour_type);
  for (int n = 0; n < c.colours; ++n) {
    const std::uint32_t want =
        static_cast<std::uint32_t>(n % 256) << 16 | static_cast<std::uint32_t>(n / 256) << 8 | 9;
    const std::uint32_t x = static_cast<std::uint32_t>(n % 80) * 8;
    const std::uint32_t y = static_cast<std::uint32_t>(n / 80) * 16;
    ASSERT_EQ(image.rgb_at(x, y + 8), want) << "cell " << n;  // 0xDB: the foreground
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, PngColourTypes,
                         testing::Values(ColourTypeCase{"FewFit4Bits", 3, 4, 3},
                                         ColourTypeCase{"UpTo256Fit8Bits", 200, 8, 3},
                                         ColourTypeCase{"MoreNeedRgb", 400, 8, 2}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A row of blanks is dark by the colour it shows: its own background, else its attribute's.
TEST_F(KibrenderPicture, TrailingDarkRowsAreJudgedByTheColoursShown) {
  EXPECT_EQ(png_of("X\r\n\x1b[48;2;0;0;200m   ").height, 32u);
  EXPECT_EQ(png_of("X\r\n\x1b[44;48;2;0;0;0m   ").height, 16u);
  EXPECT_EQ(png_of("X\r\n\x1b[44m   ").height, 32u);
}

TEST_F(KibrenderPicture, Utf8WritesOwnColoursAtEveryDepth) {
  const std::string art = file("own.ans", "\x1b[38;2;250;90;80;48;5;21mA\x1b[0m \x1b[48;2;0;0;0m ");
  EXPECT_EQ(run("--utf8 " + art).out, "\x1b[38;2;250;90;80;48;2;0;0;255mA\x1b[0m\n");
  EXPECT_EQ(run("--utf8 --colors 256 " + art).out, "\x1b[38;5;203;48;5;21mA\x1b[0m\n");
  EXPECT_EQ(run("--utf8 --colors 16 " + art).out, "\x1b[91;44mA\x1b[0m\n");
}

TEST_F(KibrenderPicture, NinePixelCellsRepeatTheEighthColumnOnlyForLineDrawing) {
  const std::string codes = "\xbf\xc0\xc4\xdf\xe0 ";
  const Image image = png_of("\x1b[33;41m" + codes, "--cell-width 9");
  ASSERT_EQ(image.width, 720u);
  for (std::size_t col = 0; col < codes.size(); ++col) {
    const auto code = static_cast<std::uint8_t>(codes[col]);
    expect_cell(image, 0, static_cast<int>(col), code, 6, 4, 9);
    const bool repeats = code >= 0xC0 && code <= 0xDF;
    for (int y = 0; y < 16; ++y) {
      const int want = repeats && (test_font_row(code, y) & 1) != 0 ? 6 : 4;
      ASSERT_EQ(image.at(static_cast<std::uint32_t>(col) * 9 + 8, y), want) << "code " << int{code};
    }
  }
}

TEST_F(KibrenderPicture, ScaleRepeatsEveryPixel) {
  const std::string art = "\x1b[1;35;46mkib\xb1\xdc\r\n\x1b[0mart";
  const Image one = png_of(art);
  for (const int scale : {2, 4}) {
    const Image big = png_of(art, "--scale " + std::to_string(scale));
    ASSERT_EQ(big.width, one.width * scale);
    ASSERT_EQ(big.height, one.height * scale);
    for (std::uint32_t y = 0; y < big.height; ++y)
      for (std::uint32_t x = 0; x < big.width; ++x)
        ASSERT_EQ(big.at(x, y), one.at(x / scale, y / scale)) << x << ", " << y;
  }
}

TEST_F(KibrenderPicture, BlinkingIsTheVisiblePhaseOrWithIceABrightBackground) {
  const std::string art = "\x1b[5;31;47mX\x1b[0m\r\n\x1b[5;40m  ";
  const Image blinking = png_of(art);
  expect_cell(blinking, 0, 0, 'X', 4, 7);
  EXPECT_EQ(blinking.height, 16u);  // blanks on black, blinking or not, are dark
  const Image ice = png_of(art, "--ice");
  expect_cell(ice, 0, 0, 'X', 4, 15);
  ASSERT_EQ(ice.height, 32u);  // under iCE, background 8 is not dark
  expect_cell(ice, 1, 0, ' ', 7, 8);
  // A SAUCE record says it for its file, --ice or not.
  kib::test::SauceFields fields;
  fields.flags = 0x01;
  const std::string asks = art + "\x1a" + kib::test::sauce_record(fields);
  fields.flags = 0;
  const std::string refuses = art + "\x1a" + kib::test::sauce_record(fields);
  expect_cell(png_of(asks), 0, 0, 'X', 4, 15);
  expect_cell(png_of(refuses, "--ice"), 0, 0, 'X', 4, 7);
}

// The types of a PNG's chunks, in order, and the image data of its later frames (the fdAT
// chunks' data after their sequence numbers) inflated.
struct Chunks {
  std::vector<std::string> types;
  std::string later_frames;
};

Chunks chunks_of(const std::string& png) {
  Chunks chunks;
  std::string compressed;
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = big_endian(png, at);
    chunks.types.push_back(png.substr(at + 4, 4));
    if (chunks.types.back() == "fdAT") compressed += png.substr(at + 12, length - 4);
    at += 12 + length;
  }
  if (compressed.empty()) return chunks;
  std::string inflated(1 << 20, '\0');
  uLongf size = inflated.size();
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                       reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()),
            Z_OK);
  chunks.later_frames = inflated.substr(0, size);
  return chunks;
}

bool contains(const std::vector<std::string>& types, const std::string& type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

// --blink: two frames where a cell blinks, the first the ordinary image, the second the
// blinking rows with the blinking cells hidden; --blink off, a picture without a blinking
// cell, and iCE give the ordinary image, byte for byte. A FILE after --blink is a FILE.
TEST_F(KibrenderPicture, BlinkIsAnAnimatedImageWhereACellBlinks) {
  const std::string blinking = file("blinking.ans", "\x1b[5;33;44mA\x1b[0mB\r\nsteady");
  const std::string steady = file("steady.ans", "\x1b[33;44mA\x1b[0mB");
  const auto png = [&](const std::string& arguments) {
    const ProgramRun r = run("--png --font " + font_ + " " + arguments);
    EXPECT_EQ(r.status, 0) << arguments << ": " << r.err;
    return r.out;
  };
  const std::string plain = png(blinking);
  for (const std::string& arguments : {"--blink " + blinking, "--blink on " + blinking,
                                       blinking + " --blink", "--blink=on " + blinking}) {
    const std::string animated = png(arguments);
    const Chunks chunks = chunks_of(animated);
    EXPECT_TRUE(contains(chunks.types, "acTL")) << arguments;
    EXPECT_TRUE(contains(chunks.types, "fdAT")) << arguments;
    const Image first = decode_png(animated);
    EXPECT_EQ(first.pixels, decode_png(plain).pixels) << "the default image is the plain one";
    // The second frame: row 0 alone, 16 scanlines; the blinking A all blue, B as shown.
    const std::size_t stride = 1 + 640 / 2;
    ASSERT_EQ(chunks.later_frames.size(), 16 * stride) << arguments;
    for (int y = 0; y < 16; ++y) {
      const std::string line = chunks.later_frames.substr(y * stride + 1, stride - 1);
      EXPECT_EQ(line.substr(0, 4), std::string(4, '\x11')) << "scanline " << y;
      for (int x = 0; x < 8; ++x) {
        const int pixel = x % 2 == 0 ? static_cast<unsigned char>(line[4 + x / 2]) >> 4
                                     : static_cast<unsigned char>(line[4 + x / 2]) & 0x0F;
        ASSERT_EQ(pixel, first.at(8 + x, y)) << "B, pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(png("--blink off " + blinking), plain);
  EXPECT_EQ(png("--blink=off " + blinking), plain);
  EXPECT_EQ(png("--blink " + steady), png(steady));
  EXPECT_EQ(png("--blink --ice " + blinking), png("--ice " + blinking));
}

// --page: the last page alone, its 25 rows, dark ones too, at the page's width.
TEST_F(KibrenderPicture, PageIsTheLastPageWithEveryRow) {
  std::string tall;
  for (int i = 1; i <= 40; ++i)
    tall += "\x1b[" + std::to_string(31 + i % 7) + "mrow" + std::to_string(i) + "\r\n";
  tall += "last";
  const std::string tall_file = file("tall.ans", tall);
  const Image whole = png_of(tall);
  ASSERT_EQ(whole.height, 41u * 16);
  const ProgramRun page_run = run("--png --page --font " + font_ + " " + tall_file);
  ASSERT_EQ(page_run.status, 0) << page_run.err;
  const Image page = decode_png(page_run.out);
  ASSERT_EQ(page.width, 640u);
  ASSERT_EQ(page.height, 400u);
  // The page's rows are the whole picture's last 25.
  for (std::uint32_t y = 0; y < page.height; ++y)
    for (std::uint32_t x = 0; x < page.width; ++x)
      ASSERT_EQ(page.at(x, y), whole.at(x, y + 16 * 16)) << x << ", " << y;
  const std::string short_file = file("short.ans", "X");
  const ProgramRun short_page = run("--png --page --font " + font_ + " " + short_file);
  EXPECT_EQ(decode_png(short_page.out).height, 400u) << "no dark row is left out";
  const ProgramRun wide = run("--png --page --columns 160 --font " + font_ + " " + short_file);
  const Image wide_page = decode_png(wide.out);
  EXPECT_EQ(wide_page.width, 1280u);
  EXPECT_EQ(wide_page.height, 400u);
}

// A BIN picture of two rows of 80 cells: every code, light grey on black, then a full row.
std::string every_code_bin() {
  std::string cells;
  for (int code = 0; code < 160; ++code) cells += {static_cast<char>(code), '\x07'};
  return cells;
}

std::string bin_with_sauce(const std::string& font_name, std::uint8_t flags) {
  kib::test::SauceFields fields;
  fields.data_type = 5;
  fields.file_type = 40;  // 80 columns
  fields.flags = flags;
  fields.font = font_name;
  return every_code_bin() + "\x1a" + kib::test::sauce_record(fields);
}

// The font order through the whole program: a SAUCE name console-data has a font of draws in
// that font, --font beats it, the file's own font beats --font, and every other name is the
// VGA font; the SAUCE record's letter spacing sets 9-pixel cells, which --cell-width overrides.
TEST_F(KibrenderPicture, TheFontAndTheSpacingAreTheOnesTheFileAsksFor) {
  const std::string cp850 = "/usr/share/consolefonts/cp850-8x16.psf.gz";
  if (!fs::exists(cp850)) GTEST_SKIP() << "no console-data";
  const auto png = [&](const std::string& name, const std::string& art,
                       const std::string& options = "") {
    const ProgramRun r = run("--png " + options + " " + file(name, art));
    EXPECT_EQ(r.status, 0) << name << ": " << r.err;
    return r.out;
  };
  const std::string vga = png("none.bin", bin_with_sauce("", 0));
  const std::string named = png("named.bin", bin_with_sauce("IBM VGA 850", 0));
  EXPECT_NE(named, vga);
  // cp850-8x16 has no Unicode table: given with --font, its glyph N draws code N too.
  EXPECT_EQ(named, png("given.bin", bin_with_sauce("", 0), "--font " + cp850));
  EXPECT_EQ(png("ibm.bin", bin_with_sauce("IBM VGA", 0)), vga);
  for (const char* other : {"IBM VGA 852", "IBM VGA50", "Amiga Topaz 1", "ibm vga 850"}) {
    EXPECT_EQ(png("other.bin", bin_with_sauce(other, 0)), vga) << other;
  }
  EXPECT_EQ(png("both.bin", bin_with_sauce("IBM VGA 850", 0), "--font " + font_),
            png("test.bin", bin_with_sauce("", 0), "--font " + font_));
  // An XBin's own font, 8 rows high: every glyph row 0x81, whatever --font says.
  std::string xbin = std::string("XBIN\x1a") + '\x50' + '\0' + '\x01' + '\0' + '\x08' + '\x02';
  xbin += std::string(256 * 8, '\x81');
  for (int col = 0; col < 80; ++col) xbin += "A\x0f";
  for (const std::string& options : {std::string(), "--font " + font_}) {
    const Image own = decode_png(png("own.xb", xbin, options));
    ASSERT_EQ(own.height, 8u) << options;
    for (std::uint32_t y = 0; y < 8; ++y)
      for (std::uint32_t x = 0; x < 8; ++x)
        ASSERT_EQ(own.at(x, y), x == 0 || x == 7 ? 15 : 0) << options << " " << x << ", " << y;
  }
  const std::string nine = bin_with_sauce("", 0x04);  // letter spacing 2: 9 pixels
  EXPECT_EQ(decode_png(png("nine.bin", nine)).width, 720u);
  EXPECT_EQ(decode_png(png("nine.bin", nine, "--cell-width 8")).width, 640u);
  EXPECT_EQ(decode_png(png("eight.bin", bin_with_sauce("", 0), "--cell-width 9")).width, 720u);
}

TEST_F(KibrenderPicture, ThePictureIsEveryRowThatLeftThePageThenThePageWithoutDarkRows) {
  std::string tall;
  for (int i = 1; i <= 700; ++i) tall += "row" + std::to_string(i) + "\r\n";
  struct Case {
    std::string art;
    std::uint32_t rows;
  };
  const Case cases[] = {
      {tall, 700},                                  // far more than the store's 409 rows
      {"", 1},                                      // never fewer than one row
      {"top\r\n\x1b[31m\xff \x00\r\n\r\n\r\n", 1},  // blank codes 0, 32, 255 in any foreground
      {"top\r\n\r\n\x1b[44m \x1b[0m\r\n\r\n", 3},   // a blue blank is not dark
  };
  for (const Case& c : cases) {
    const Image image = png_of(c.art);
    EXPECT_EQ(image.height, c.rows * 16) << c.art.substr(0, 20);
  }
  const ProgramRun text = run("--utf8 " + file("tall.ans", tall));
  EXPECT_EQ(text.out.substr(0, text.out.find('\n')).find("row1\x1b[0m") != std::string::npos, true);
  EXPECT_NE(text.out.find("row700\x1b[0m"), std::string::npos);
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 700);
  EXPECT_TRUE(text.out.ends_with("row700\x1b[0m\n"));
}

// --utf8 read back: the SGR colours and glyphs give the cells again.
struct TextCell {
  std::uint8_t code;
  int fore;
  int back;
  bool blink;
};

int pc_colour_of(const std::vector<int>& p, std::size_t& i, bool& background) {
  const int first = p[i];
  background = first >= 40 && first != 38 && !(first >= 90 && first <= 97);
  if (first == 38 || first == 48) {
    if (p[i + 1] == 2) {
      const int r = p[i + 2], g = p[i + 3], b = p[i + 4];
      i += 4;
      for (int pc = 0; pc < 16; ++pc) {
        const kib::Rgb rgb = kib::vga_rgb(pc);
        if (rgb.r == r && rgb.g == g && rgb.b == b) return pc;
      }
      return -1;
    }
    const int entry = p[i + 2];
    i += 2;
    for (int pc = 0; pc < 16; ++pc)
      if (kib::nearest_256(kib::vga_rgb(pc)) == entry) return pc;
    return -1;
  }
  const int ansi = first % 10 + (first >= 90 ? 8 : 0);
  for (int pc = 0; pc < 16; ++pc)
    if (kib::ansi_colour(pc) == ansi) return pc;
  return -1;
}

std::vector<std::vector<TextCell>> read_text(const std::string& text) {
  std::map<std::string, std::uint8_t> codes;
  for (int code = 255; code >= 0; --code)
    codes[std::string(kib::cp437_utf8(static_cast<std::uint8_t>(code)))] =
        static_cast<std::uint8_t>(code);
  std::vector<std::vector<TextCell>> rows;
  std::vector<TextCell> row;
  TextCell now{0, -1, -1, false};
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      rows.push_back(std::move(row));
      row.clear();
      ++at;
    } else if (text[at] == '\x1b') {
      const std::size_t end = text.find('m', at);
      std::vector<int> p;
      for (std::size_t k = at + 2; k < end;) {
        const std::size_t semi = std::min(text.find(';', k), end);
        p.push_back(std::stoi(text.substr(k, semi - k)));
        k = semi + 1;
      }
      for (std::size_t i = 0; i < p.size(); ++i) {
        if (p[i] == 0)
          now = {0, -1, -1, false};
        else if (p[i] == 5)
          now.blink = true;
        else if (p[i] == 25)
          now.blink = false;
        else {
          bool background = false;
          const int pc = pc_colour_of(p, i, background);
          (background ? now.back : now.fore) = pc;
        }
      }
      at = end + 1;
    } else {
      const auto lead = static_cast<unsigned char>(text[at]);
      const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
      now.code = codes.at(text.substr(at, length));
      row.push_back(now);
      at += length;
    }
  }
  EXPECT_TRUE(row.empty()) << "the last line has no newline";
  return rows;
}

TEST_F(KibrenderPicture, Utf8ReadsBackIntoThePagesCellsAtEveryColourDepth) {
  const std::string art =
      "\x1b[1;33;44mkib \x01\xb0\xdb\x1b[0;5;31m blink\x1b[0m\r\n\r\n\x1b[36;42m\xc4\xc4 \x1b[0m  "
      "\r\n\x1b[47m" +
      std::string(80, 'x') + "\x1b[0mlast";
  const std::string path = file("colours.ans", art);
  const ProgramRun bin = run("--bin " + path);
  ASSERT_EQ(bin.out.size(), 4000u);
  struct Case {
    std::string options;
    bool ice;
  };
  const Case cases[] = {{"", false},
                        {"--colors 256", false},
                        {"--colors 16", false},
                        {"--ice", true},
                        {"--ice --colors 16", true}};
  for (const Case& c : cases) {
    const auto rows = read_text(run("--utf8 " + c.options + " " + path).out);
    ASSERT_EQ(rows.size(), 5u) << c.options;
    for (int row = 0; row < 5; ++row) {
      for (int col = 0; col < 80; ++col) {
        const auto code = static_cast<std::uint8_t>(bin.out[row * 160 + col * 2]);
        const auto attr = static_cast<std::uint8_t>(bin.out[row * 160 + col * 2 + 1]);
        const int back = c.ice ? attr >> 4 : (attr >> 4) & 7;
        const bool blank = code == 0 || code == ' ' || code == 0xFF;
        const std::string where =
            c.options + " row " + std::to_string(row) + " col " + std::to_string(col);
        if (col >= static_cast<int>(rows[row].size())) {
          ASSERT_TRUE(blank && back == 0) << where;
          continue;
        }
        const TextCell cell = rows[row][col];
        ASSERT_EQ(cell.code == 0 ? ' ' : cell.code, code == 0 || code == 0xFF ? ' ' : code);
        ASSERT_EQ(cell.back, back) << where;
        if (blank) continue;  // a blank shows no foreground
        ASSERT_EQ(cell.fore, attr & 15) << where;
        ASSERT_EQ(cell.blink, !c.ice && (attr & 0x80) != 0) << where;
      }
    }
  }
}

TEST_F(KibrenderPicture, OutdirConvertsEveryFileAndReportsTheBrokenOnes) {
  fs::create_directories(dir_ / "a");
  fs::create_directories(dir_ / "b");
  const std::string first = file("a/ART.ANS", "\x1b[31mfirst");
  const std::string second = file("b/ART.ANS", "\x1b[32msecond\r\nrow");
  const std::string broken = (dir_ / "a" / "GONE.ANS").string();
  const fs::path out = dir_ / "out";
  const ProgramRun r = run("--png --font " + font_ + " --outdir " + out.string() + " -j 3 " +
                           first + " " + broken + " " + second);
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ART.ANS.png", "ART.ANS~1.png"}));
  const std::string png = kib::test::file_bytes(out / "ART.ANS~1.png");
  EXPECT_EQ(decode_png(png).height, 32u);
  const ProgramRun text = run("--utf8 --outdir " + out.string() + " " + first);
  EXPECT_EQ(text.status, 0);
  EXPECT_TRUE(fs::exists(out / "ART.ANS.txt"));
}

// Colour art that deflate cannot shrink much, so that a damaged byte lies inside its data.
std::string noisy_art(std::uint32_t seed, std::size_t bytes) {
  std::string art;
  while (art.size() < bytes) {
    seed = seed * 1664525 + 1013904223;
    art += "\x1b[" + std::to_string(30 + (seed >> 8) % 8) + "m";
    art += static_cast<char>(0xB0 + (seed >> 16) % 4);
    art += static_cast<char>('A' + (seed >> 20) % 26);
  }
  return art;
}

TEST_F(KibrenderPicture, OutdirConvertsEveryEntryOfAPackAndReportsTheBrokenOne) {
  const std::string pack = (dir_ / "ART.ZIP").string();
  const std::string broken = noisy_art(2, 60'000);
  kib::test::write_pack(pack, kib::test::PackFormat::kZip,
                        {{"one.ans", "\x1b[31mone", false, false},
                         {"group/two.ans", broken, false, false},
                         {"group/sub/three.ans", "three\r\nrows", false, false}});
  std::string bytes = kib::test::file_bytes(pack);
  const std::size_t data = bytes.find("group/two.ans") + 5000;
  ASSERT_LT(data, bytes.size());
  for (std::size_t k = 0; k < 64; ++k) bytes[data + k] = static_cast<char>(~bytes[data + k]);
  std::ofstream(pack, std::ios::binary) << bytes;
  const fs::path out = dir_ / "out";
  const ProgramRun r = run("--png --font " + font_ + " --outdir " + out.string() + " " + pack +
                           " " + file("one.ans", "plain"));
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ART_group_sub_three.ans.png", "ART_one.ans.png",
                                             "one.ans.png"}));
  const std::string png = kib::test::file_bytes(out / "ART_group_sub_three.ans.png");
  EXPECT_EQ(decode_png(png).height, 32u);
}

TEST_F(KibrenderPicture, OutdirNamesEntriesWithoutTheirPackersLeadingDotSlash) {
  const std::string pack = (dir_ / "ART.TGZ").string();
  kib::test::write_pack(
      pack, kib::test::PackFormat::kTarGz,
      {{"./one.ans", "one", false, false}, {"./group\\two.ans", "two", false, false}});
  const fs::path out = dir_ / "out";
  ASSERT_EQ(run("--utf8 --outdir " + out.string() + " " + pack).status, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"ART_group_two.ans.txt", "ART_one.ans.txt"}));
}

TEST_F(KibrenderPicture, FontsThatAreNotEightPixelsWideAndUpTo32HighAreRefused) {
  const std::string art = file("plain.ans", "kib");
  for (const std::string& font :
       {file("9x16.psf", psf2_font(9, 16)), file("8x33.psf", psf2_font(8, 33)),
        file("text.psf", "not a font"), (dir_ / "missing.psf").string()}) {
    const ProgramRun r = run("--png --font " + font + " " + art);
    EXPECT_EQ(r.status, 1) << font;
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_EQ(run("--png --scale 5 " + art).status, 2);
  EXPECT_EQ(run("--png --cell-width 10 " + art).status, 2);
  EXPECT_EQ(run("--utf8 --colors 8 " + art).status, 2);
}

// A font of another height draws cells of its height: the text row is 8 scanlines here.
TEST_F(KibrenderPicture, AFontOfHeight8DrawsCellsOfHeight8) {
  const ProgramRun r = run("--png --font " + file("8x8.psf", psf2_font(8, 8)) + " " +
                           file("art.ans", "\x1b[1;34;42mAB\r\nC"));
  ASSERT_EQ(r.status, 0) << r.err;
  const Image image = decode_png(r.out);
  EXPECT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 16u);
  for (const auto& [row, col, code, fore, back] :
       {std::tuple{0, 0, 'A', 9, 2}, {0, 1, 'B', 9, 2}, {1, 0, 'C', 9, 2}}) {
    for (int y = 0; y < 8; ++y) {
      const std::uint8_t bits = test_font_row(static_cast<std::uint8_t>(code), y);
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(image.at(col * 8 + x, row * 8 + y), (bits & (0x80 >> x)) != 0 ? fore : back)
            << code << " pixel (" << x << ", " << y << ")";
      }
    }
  }
}

// A font is read as far as its header's glyphs and its Unicode table reach, at most 4 MB:
// what follows is never read (here the end of a gzip stream that fails its check), and a larger
// font is refused.
TEST_F(KibrenderPicture, AFontIsReadToItsDeclaredSizeOnly) {
  const std::string art = file("plain.ans", "kib");
  const std::string font = psf2_font(8, 16);
  const std::string broken = (dir_ / "broken.psf.gz").string();
  write_gzipped(broken, font + std::string(1 << 20, '\0'));
  std::fstream(broken, std::ios::in | std::ios::out | std::ios::binary)
      .seekp(static_cast<std::streamoff>(fs::file_size(broken) - 8))
      .put('\x5a');  // the stream's check value no longer matches
  std::string many = font;
  many.replace(16, 4, little_endian(300'000));
  std::string endless_table = font.substr(0, 32 + kGlyphs * 16) + std::string(5 << 20, 'A');
  const struct {
    std::string name;
    std::string font;  // empty: the file is already written
    int status;
    std::string err;
  } cases[] = {
      {"broken.psf.gz", "", 0, ""},
      {"many.psf", many, 1, "the font is larger than 4 MB"},
      {"table.psf", endless_table, 1, "the font is larger than 4 MB"},
  };
  for (const auto& c : cases) {
    const std::string path = c.font.empty() ? (dir_ / c.name).string() : file(c.name, c.font);
    const ProgramRun r = run("--png --font " + path + " " + art);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err.empty() ? "" : "kibrender: " + path + ": " + c.err + "\n") << c.name;
  }
}

// The gzip forms a font file may take: two members in a row are read as one font; bytes after
// the last member are not read; a stream cut short in the glyphs leaves them short, and a
// stream that does not inflate cannot be read.
TEST_F(KibrenderPicture, GzippedFontsInEveryFormAreReadAsGzipReadsThem) {
  const std::string art = file("art.ans", "\x1b[1;31;44mA\xdb");
  const std::string font = psf2_font(8, 16);
  const auto gzipped = [&](const std::string& content) {
    const std::string path = (dir_ / "member.gz").string();
    write_gzipped(path, content);
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string whole = gzipped(font);
  std::string corrupt = whole;
  for (std::size_t k = 20; k < 60; ++k) corrupt[k] = static_cast<char>(corrupt[k] ^ 0x55);
  const struct {
    std::string name;
    std::string file;
    std::string err;  // empty: the font draws
  } cases[] = {
      {"two.psf.gz", gzipped(font.substr(0, 1000)) + gzipped(font.substr(1000)), ""},
      {"trailing.psf.gz", whole + "not a member", ""},
      {"short.psf.gz", whole.substr(0, whole.size() / 2), "the font file is cut short"},
      {"corrupt.psf.gz", corrupt, "cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = file(c.name, c.file);
    const ProgramRun r = run("--png --font " + path + " " + art);
    EXPECT_EQ(r.err, c.err.empty() ? "" : "kibrender: " + path + ": " + c.err + "\n");
    if (!c.err.empty()) continue;
    ASSERT_EQ(r.status, 0);
    const Image image = decode_png(r.out);
    expect_cell(image, 0, 0, 'A', 12, 1);
    expect_cell(image, 0, 1, 0xDB, 12, 1);
  }
}

TEST_F(KibrenderPicture, TheConsoleDataFontDrawsGlyphNForCodeN) {
  if (!fs::exists("/usr/share/consolefonts/default8x16.psf.gz")) GTEST_SKIP() << "no console-data";
  const ProgramRun r = run("--png " + file("blocks.ans", "\x1b[1;32;41m\xdb\xdc\xdf "));
  ASSERT_EQ(r.status, 0);
  const Image image = decode_png(r.out);
  for (std::uint32_t y = 0; y < 16; ++y) {
    for (std::uint32_t x = 0; x < 8; ++x) {
      ASSERT_EQ(image.at(x, y), 10);                   // full block
      ASSERT_EQ(image.at(8 + x, y), y >= 7 ? 10 : 4);  // lower half
      ASSERT_EQ(image.at(16 + x, y), y < 7 ? 10 : 4);  // upper half
      ASSERT_EQ(image.at(24 + x, y), 4);               // space
    }
  }
}

}  // namespace
