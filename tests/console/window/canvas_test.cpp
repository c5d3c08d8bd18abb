// SPDX-License-Identifier: MIT
// The window's canvas against the pixels the PNG export draws from the same page, pixel for
// pixel; then what only the window does: blinking cells in their hidden phase, a font of 512
// glyphs, and painting only the cells that changed.
#include "console/window/canvas.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pixels/pixel_rows.h"
#include "pixels/psf_font.h"

namespace kib::window {
namespace {

// Each glyph row is one byte, so the font holds height * glyph_count bytes. The generator comes in
// by reference: font, page and colours draw from one sequence, and an added or dropped draw here
// changes everything drawn after it.
Font random_font(std::mt19937& random, int height, int glyph_count) {
  Font font{height, glyph_count,
            std::vector<std::uint8_t>(static_cast<std::size_t>(height) * glyph_count)};
  for (std::uint8_t& row : font.bytes) row = static_cast<std::uint8_t>(random());
  return font;
}

// Characters and attributes are both random, since the loop runs over every byte of the page. That
// brings in blink bits, bright colours and, with 512 glyphs, both glyph sets.
TextPage random_page(std::mt19937& random, int columns) {
  TextPage page{PageShape{columns}};
  for (std::uint8_t& byte : page) byte = static_cast<std::uint8_t>(random());
  return page;
}

// The ARGB word of pixel x of a scanline PixelRows wrote.
std::uint32_t exported_pixel(const PixelRows& rows, const std::vector<std::uint8_t>& line,
                             std::size_t x) {
  Rgb rgb{};
  switch (rows.format()) {
    case PixelFormat::kIndexed4:
      // Two pixels share a byte, the even one in the high four bits. Pixel 5 is in byte 2, in the
      // low four bits.
      rgb = rows.palette()[(line[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F];
      break;
    case PixelFormat::kIndexed8:
      rgb = rows.palette()[line[x]];
      break;
    case PixelFormat::kRgb:
      rgb = {line[3 * x], line[3 * x + 1], line[3 * x + 2]};
      break;
  }
  // Alpha is always FFh, as in the canvas's own words: red 12h, green 34h, blue 56h give
  // FF123456h.
  return 0xFF000000u | std::uint32_t{rgb.r} << 16 | std::uint32_t{rgb.g} << 8 | rgb.b;
}

struct ExportCase {
  std::string name;
  int columns;
  bool nine_pixel_cells;
  bool ice;
  // An upper bound: cells are picked at random and one may be picked twice.
  int coloured_cells;  // cells given colours of their own
  // The defaults let a case that ends at coloured_cells run with a 16-high font of 256 glyphs.
  int glyph_height = 16;
  int glyph_count = 256;
};

class CanvasAgainstExport : public testing::TestWithParam<ExportCase> {};

TEST_P(CanvasAgainstExport, PaintsThePixelsTheExportDraws) {
  const ExportCase& c = GetParam();
  // The seed is fixed, so a failing pixel turns up again on the next run.
  std::mt19937 random(2026);
  const Font font = random_font(random, c.glyph_height, c.glyph_count);
  const TextPage page = random_page(random, c.columns);
  ColourPlane plane{page.shape()};
  for (int i = 0; i < c.coloured_cells; ++i) {
    const auto colour = [&random] {
      return own_colour(static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                        static_cast<std::uint8_t>(random()));
    };
    // About half of the pairs get kNoOwnColour as their first colour, so cells with one colour of
    // their own are compared as well as cells with two.
    plane.set(static_cast<int>(random() % static_cast<unsigned>(page.shape().cells())), 1,
              ColourPair{random() % 2 ? colour() : kNoOwnColour, colour()});
  }

  Picture picture;
  picture.columns = c.columns;
  picture.cells.assign(page.begin(), page.end());
  picture.ice = c.ice;
  // The colours stay empty when no cell has its own. Otherwise there is one entry for each cell,
  // pushed in cell order.
  if (!plane.clear()) {
    for (int cell = 0; cell < page.shape().cells(); ++cell)
      picture.colours.push_back(plane.at(cell));
  }
  const PixelRows rows(picture, font, PixelLayout{c.nine_pixel_cells ? 9 : 8, 1});

  Canvas canvas;
  canvas.lay_out(c.columns, GlyphFace{font, c.nine_pixel_cells});
  // The phase is true, so blinking glyphs are showing, which is the state compared with the
  // export.
  const PixelRect changed =
      canvas.paint(page, plane, 0, {c.ice ? Bit7::kBrightBackground : Bit7::kBlink, true});
  // These are ASSERTs because the loops below take their bounds from rows and index the canvas
  // with them. A canvas of another size would be read at the wrong places or past its end.
  ASSERT_EQ(changed, (PixelRect{0, 0, canvas.size().width, canvas.size().height}));
  ASSERT_EQ(static_cast<std::size_t>(canvas.size().width), rows.width());
  ASSERT_EQ(static_cast<std::size_t>(canvas.size().height), rows.height());

  std::vector<std::uint8_t> line(rows.scanline_bytes());
  int wrong = 0;
  for (std::size_t y = 0; y < rows.height(); ++y) {
    rows.scanline(y, line.data());
    for (std::size_t x = 0; x < rows.width(); ++x) {
      // Rows of the canvas lie pitch() words apart, so the index uses the pitch and not the width.
      const std::uint32_t shown = canvas.pixels()[y * static_cast<std::size_t>(canvas.pitch()) + x];
      // The && raises wrong only for a pixel that differs, and only the first three are printed.
      // With 5 wrong pixels, three are shown and the final check reports 5.
      if (shown != exported_pixel(rows, line, x) && ++wrong <= 3) {
        ADD_FAILURE() << "pixel " << x << ", " << y << ": " << std::hex << shown << " against "
                      << exported_pixel(rows, line, x);
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The first five cases vary cell width, ice, own colours and columns; the last three change the
// font's height or glyph count. The name also becomes the test's name, so it must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasAgainstExport,
    testing::Values(ExportCase{"Classic", 80, false, false, 0},
                    ExportCase{"NinePixelCells", 80, true, false, 0},
                    ExportCase{"Ice", 80, false, true, 0},
                    ExportCase{"OwnColours", 80, false, false, 300},
                    ExportCase{"WideNineIceColours", 160, true, true, 4000},
                    ExportCase{"EightHighFont", 80, false, false, 0, 8},
                    ExportCase{"TallFontNineIce", 80, true, true, 0, 32},
                    ExportCase{"FiveHundredTwelveGlyphs", 80, false, false, 200, 16, 512}),
    [](const testing::TestParamInfo<ExportCase>& case_info) { return case_info.param.name; });

// A font whose every glyph is solid: each pixel is the cell's foreground.
GlyphFace solid_face(int glyph_count = 256) {
  return {Font{16, glyph_count,
               std::vector<std::uint8_t>(16u * static_cast<unsigned>(glyph_count), 0xFF)},
          false};
}

// The top left pixel of a cell, right only for cells 8 wide and 16 high: row 0, column 1 is word
// 8.
std::uint32_t pixel_of_cell(const Canvas& canvas, int row, int col) {
  return canvas.pixels()[static_cast<std::size_t>(row * 16 * canvas.pitch() + col * 8)];
}

TEST(CanvasBlink, HidesBlinkingGlyphsInTheirHiddenPhaseAndBrightensWithout) {
  TextPage page;
  page.cell(0, 0)[0] = 'A';
  page.cell(0, 0)[1] = 0x9E;  // blinking yellow on blue
  const ColourPlane plane;
  Canvas canvas;
  canvas.lay_out(80, solid_face());
  canvas.paint(page, plane, 0, {Bit7::kBlink, true});
  EXPECT_EQ(pixel_of_cell(canvas, 0, 0), argb_of(0x0E, kNoOwnColour));
  // Neither the page nor the colours changed, only the phase, and that alone must repaint the
  // blinking cell.
  EXPECT_FALSE(canvas.paint(page, plane, 0, {Bit7::kBlink, false}).empty());
  // 9Eh is bit 7, background 1 and foreground 0Eh. Hidden, the solid glyph gives way to background
  // 1.
  EXPECT_EQ(pixel_of_cell(canvas, 0, 0), argb_of(0x01, kNoOwnColour));
  // iCE: no blinking, a bright background, whatever the phase.
  canvas.paint(page, plane, 0, {Bit7::kBrightBackground, false});
  EXPECT_EQ(pixel_of_cell(canvas, 0, 0), argb_of(0x0E, kNoOwnColour));
}

// With 512 glyphs, bit 3 selects the set and the foreground is one of eight colours.
TEST(CanvasFonts, AttributeBitThreeSelectsTheSecondSetOf512) {
  GlyphFace face = solid_face(512);
  // This clears bytes 0 to 4095 of 8192. Character 'A' (65) is then empty as glyph 65 and solid as
  // glyph 256 + 65 = 321, so the pixel's colour tells which set was used.
  std::fill(face.font.bytes.begin(), face.font.bytes.begin() + 256 * 16, 0x00);  // first set empty
  TextPage page;
  page.cell(0, 0)[0] = 'A';
  page.cell(0, 0)[1] = 0x1A;  // bit 3 set: the solid second set, in green (0Ah of eight: 2)
  page.cell(0, 1)[0] = 'A';
  page.cell(0, 1)[1] = 0x12;  // the empty first set: the blue background
  Canvas canvas;
  canvas.lay_out(80, face);
  canvas.paint(page, ColourPlane{}, 0, {});
  EXPECT_EQ(pixel_of_cell(canvas, 0, 0), argb_of(0x02, kNoOwnColour));
  EXPECT_EQ(pixel_of_cell(canvas, 0, 1), argb_of(0x01, kNoOwnColour));
}

TEST(CanvasChanges, PaintOnlyTheCellsThatChanged) {
  TextPage page;
  const ColourPlane plane;
  Canvas canvas;
  canvas.lay_out(80, GlyphFace{solid_face().font, true});
  EXPECT_FALSE(canvas.paint(page, plane, 0, {}).empty());
  EXPECT_TRUE(canvas.paint(page, plane, 0, {}).empty());
  page.cell(3, 10)[1] = 0x4F;
  page.cell(5, 12)[0] = 'x';
  // One rectangle bounds both cells. Columns 10 to 12 at 9 pixels give x 90 and width 27; rows 3
  // to 5 at 16 give y 48 and height 48.
  EXPECT_EQ(canvas.paint(page, plane, 0, {}), (PixelRect{90, 48, 27, 48}));
  EXPECT_EQ(canvas.paint(page, plane, 0, {}), PixelRect{});
  // After forget() the next paint covers the whole canvas though the page is the same: 80 * 9 =
  // 720 by 25 * 16 = 400.
  canvas.forget();
  EXPECT_EQ(canvas.paint(page, plane, 0, {}), (PixelRect{0, 0, 720, 400}));
}

}  // namespace
}  // namespace kib::window
