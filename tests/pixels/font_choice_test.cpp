// SPDX-License-Identifier: MIT
// The font a file is drawn in, in its order (the file's own, the user's, the one SAUCE names,
// the VGA's), each SAUCE name console-data has a font of, and the width of a cell.
#include "pixels/font_choice.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pixels/font_shelf.h"

namespace kib {
namespace {

// Checks how a look (a file's own font, a SAUCE font name and a cell width) becomes a drawable
// font. choose_font settles on a source, a path and a glyph order, and load_chosen_font turns that
// choice into a font. FontShelf does both for a run of looks and hands out shared pointers, so
// several tests compare pointers to show that a font was reused. The tests build their looks with
// look_of, and each test font has its own row pattern, so that one glyph row tells which font was
// served. The SAUCE name tests read real fonts from this directory and need console-data
// installed.
constexpr const char* kFonts = "/usr/share/consolefonts/";

// Builds the look a test needs. The own font has 8 rows a glyph, each row 0x18, so tests can tell
// it from a 16-row VGA font by its height or by any row. An empty font_name stands for a file that
// names no font.
GlyphLook look_of(bool own_font, std::string font_name, bool nine = false) {
  GlyphLook look;
  if (own_font) look.own_font = ScreenFont{8, 256, std::vector<std::uint8_t>(256 * 8, 0x18)};
  look.font_name = std::move(font_name);
  look.nine_pixel_cells = nine;
  return look;
}

// One look and user's font with the choice expected of them. The name becomes part of the test's
// name, so it must be unique and hold only letters and digits.
struct OrderCase {
  const char* name;
  bool own_font;
  const char* sauce_name;
  std::optional<std::string> given;
  FontSource source;
  std::string path;  // empty for the file's own font
  GlyphOrder order;
};

class FontOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(FontOrder, TakesTheFirstThatApplies) {
  const OrderCase& c = GetParam();
  const FontChoice choice = choose_font(look_of(c.own_font, c.sauce_name), c.given);
  EXPECT_EQ(choice.source, c.source);
  EXPECT_EQ(choice.path, c.path);
  EXPECT_EQ(choice.order, c.order);
}

// Asked of the code under test instead of spelled out, so the cases check which source wins and
// not where the VGA font lies.
const std::string kVga = vga_font_path();
const std::string kCp850 = std::string(kFonts) + "cp850-8x16.psf.gz";

// The first case has all three sources at once, and later ones take them away from the front:
// without the own font given.psf wins, without that the SAUCE name, and with an unknown name or
// none the VGA's. Only the user's font is expected to be drawn by its Unicode table; the other
// sources go by code.
INSTANTIATE_TEST_SUITE_P(
    Cases, FontOrder,
    testing::Values(OrderCase{"OwnFontBeatsAll", true, "IBM VGA 850", "given.psf", FontSource::kOwn,
                              "", GlyphOrder::kByCode},
                    OrderCase{"OwnFontAlone", true, "", std::nullopt, FontSource::kOwn, "",
                              GlyphOrder::kByCode},
                    OrderCase{"GivenBeatsTheSauceName", false, "IBM VGA 850", "given.psf",
                              FontSource::kGiven, "given.psf", GlyphOrder::kByUnicodeTable},
                    OrderCase{"GivenAlone", false, "", "given.psf", FontSource::kGiven, "given.psf",
                              GlyphOrder::kByUnicodeTable},
                    OrderCase{"SauceNameBeatsTheVga", false, "IBM VGA 850", std::nullopt,
                              FontSource::kNamed, kCp850, GlyphOrder::kByCode},
                    OrderCase{"UnknownNameIsTheVga", false, "Amiga Topaz 1", std::nullopt,
                              FontSource::kVga, kVga, GlyphOrder::kByCode},
                    OrderCase{"NoNameIsTheVga", false, "", std::nullopt, FontSource::kVga, kVga,
                              GlyphOrder::kByCode}),
    [](const testing::TestParamInfo<OrderCase>& param) { return std::string(param.param.name); });

struct NameCase {
  const char* test_name;
  const char* sauce_name;
  const char* font_file;  // null: no font of that name
};

class SauceNames : public testing::TestWithParam<NameCase> {};

// A name without a font must give no path and also lead choose_font to the VGA font. A name with
// one is followed all the way: path, file on disk, choice and loaded font.
TEST_P(SauceNames, MapOnlyToTheFontOfExactlyThatName) {
  const NameCase& c = GetParam();
  const std::optional<std::string> path = named_font_path(c.sauce_name);
  if (c.font_file == nullptr) {
    // The streamed *path is evaluated only when the expectation fails, which is just when path
    // holds a value.
    EXPECT_FALSE(path) << *path;
    EXPECT_EQ(choose_font(look_of(false, c.sauce_name), std::nullopt).source, FontSource::kVga);
    return;
  }
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, std::string(kFonts) + c.font_file);
  // Checked before loading, so that a missing package is reported by the font's file name and not
  // as a load error.
  ASSERT_TRUE(std::filesystem::exists(*path)) << "console-data has " << c.font_file;
  const FontChoice choice = choose_font(look_of(false, c.sauce_name), std::nullopt);
  EXPECT_EQ(choice.source, FontSource::kNamed);
  // A code page's font lies in its code page's order: code N is drawn as glyph N.
  EXPECT_EQ(choice.order, GlyphOrder::kByCode);
  // An empty look is enough here because the choice names a file; only a file's own font has its
  // bytes in the look.
  const FontLoad load = load_chosen_font(choice, {});
  ASSERT_TRUE(load.font) << load.error;
  EXPECT_EQ(load.font->height, 16);
}

// The cases with a null file are near misses as well as strangers: "ibm vga" differs only in case,
// "IBM VGA " only by a trailing space, and "IBM VGA50" lacks the space of a code page name. They
// would fail if names were matched by prefix, trimmed or folded.
INSTANTIATE_TEST_SUITE_P(Names, SauceNames,
                         testing::Values(NameCase{"IbmVga", "IBM VGA", "default8x16.psf.gz"},
                                         NameCase{"IbmVga850", "IBM VGA 850", "cp850-8x16.psf.gz"},
                                         NameCase{"IbmVga857", "IBM VGA 857", "cp857-8x16.psf.gz"},
                                         NameCase{"IbmVga865", "IBM VGA 865", "cp865-8x16.psf.gz"},
                                         NameCase{"IbmVga866", "IBM VGA 866", "cp866-8x16.psf.gz"},
                                         NameCase{"IbmVga437", "IBM VGA 437", nullptr},
                                         NameCase{"IbmVga852", "IBM VGA 852", nullptr},
                                         NameCase{"IbmVga50", "IBM VGA50", nullptr},
                                         NameCase{"IbmEga", "IBM EGA", nullptr},
                                         NameCase{"LowerCase", "ibm vga", nullptr},
                                         NameCase{"TrailingSpace", "IBM VGA ", nullptr},
                                         NameCase{"AmigaTopaz", "Amiga Topaz 2+", nullptr}),
                         [](const testing::TestParamInfo<NameCase>& param) {
                           return std::string(param.param.test_name);
                         });

// This choice has an empty path, so the same look must go to both calls: the loader takes the
// glyphs from it.
TEST(FontChoice, TheOwnFontIsLoadedFromTheLook) {
  const GlyphLook look = look_of(true, "");
  const FontLoad load = load_chosen_font(choose_font(look, std::nullopt), look);
  ASSERT_TRUE(load.font) << load.error;
  EXPECT_EQ(load.font->height, 8);
  EXPECT_EQ(load.font->glyph('A')[3], 0x18);
}

struct WidthCase {
  bool nine_pixel_cells;
  std::optional<int> given;
  int width;
};

class CellWidth : public testing::TestWithParam<WidthCase> {};

// A given width wins in both directions: 8 narrows a nine-pixel look and 9 widens a plain one.
// Without one the look decides between 8 and 9.
TEST_P(CellWidth, ComesFromTheUserElseTheLook) {
  const WidthCase& c = GetParam();
  EXPECT_EQ(cell_width_for(look_of(false, "", c.nine_pixel_cells), c.given), c.width);
}

INSTANTIATE_TEST_SUITE_P(Cases, CellWidth,
                         testing::Values(WidthCase{false, std::nullopt, 8},
                                         WidthCase{true, std::nullopt, 9}, WidthCase{true, 8, 8},
                                         WidthCase{false, 9, 9}),
                         [](const testing::TestParamInfo<WidthCase>& param) {
                           const WidthCase& c = param.param;
                           // Joins both inputs into a unique name, such as NinePixelLookGiven8 for
                           // {true, 8}.
                           return std::string(c.nine_pixel_cells ? "NinePixelLook"
                                                                 : "EightPixelLook") +
                                  (c.given ? "Given" + std::to_string(*c.given) : "");
                         });

// A PSF1 font of 256 glyphs of `height` rows, every row `bits`, in a file of its own.
class FontFile {
 public:
  // The name holds the process id and the height, so test processes running side by side do not
  // share a file, but two objects of one height in the same process would.
  FontFile(int height, std::uint8_t bits)
      : path_(std::filesystem::temp_directory_path() /
              ("kib_font_" + std::to_string(getpid()) + "_" + std::to_string(height) + ".psf")) {
    // The PSF1 header: two magic bytes, a mode of 0 for 256 glyphs without a Unicode table, and
    // the bytes per glyph. The braces keep the zero byte, at which a plain string literal would
    // end. A height of 8 makes a file of 4 + 2048 bytes.
    std::string font = {'\x36', '\x04', '\0', static_cast<char>(height)};
    font.append(static_cast<std::size_t>(256 * height), static_cast<char>(bits));
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once.
    std::ofstream(path_, std::ios::binary) << font;
  }
  ~FontFile() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(FontShelf, ReadsEachFontOnceAndFallsBackWhereAFontCannotBeDrawn) {
  const FontFile given(8, 0x3C);
  std::vector<std::string> told;
  // The callback holds told by reference, so told is declared before the shelf and outlives it.
  FontShelf shelf(given.path(),
                  [&](const std::string& path, const std::string&) { told.push_back(path); });
  ASSERT_TRUE(shelf.read_fallback());
  const auto first = shelf.font_for(look_of(false, "IBM VGA 850"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->height, 8) << "the given font beats the SAUCE name";
  EXPECT_EQ(shelf.font_for(look_of(false, "")), first) << "read once, shared";
  GlyphLook broken = look_of(true, "");
  // 40 rows is past the 32 that a font may have, so the shelf must turn to its fallback, here the
  // given font.
  broken.own_font->height = 40;
  EXPECT_EQ(shelf.font_for(broken), first) << "an own font that cannot be drawn is passed over";
  const auto own = shelf.font_for(look_of(true, ""));
  EXPECT_EQ(own->glyph('A')[0], 0x18);
  // Nothing was told, not even for the broken own font, which has no path to report.
  EXPECT_TRUE(told.empty());
}

// The failed path is told exactly once. The VGA font does not count as missing, since the font
// that could not be read was the user's.
TEST(FontShelf, AGivenFontThatCannotBeReadIsToldAndGivesNoFallback) {
  std::vector<std::string> told;
  FontShelf shelf(std::string("/nonexistent/font.psf"),
                  [&](const std::string& path, const std::string&) { told.push_back(path); });
  EXPECT_FALSE(shelf.read_fallback());
  EXPECT_FALSE(shelf.vga_font_missing());
  EXPECT_EQ(told, std::vector<std::string>{"/nonexistent/font.psf"});
}

// The window reads the VGA font itself and hands it over: it serves every look that names no
// font of its own or one that cannot be had, and a file's own font still comes first.
TEST(FontShelf, AVgaFontHandedOverServesThePlainLookAndTheFallback) {
  FontShelf shelf(Font{16, 256, std::vector<std::uint8_t>(16 * 256, 0x81)});
  const auto vga = shelf.font_for(look_of(false, ""));
  ASSERT_NE(vga, nullptr);
  EXPECT_EQ(vga->glyph('A')[0], 0x81);
  // Comparing pointers shows that "IBM VGA", though it has a font file of its own, is served by
  // the font handed over and not by a second one read from disk.
  EXPECT_EQ(shelf.font_for(look_of(false, "IBM VGA")), vga);
  EXPECT_EQ(shelf.font_for(look_of(false, "No Such Font")), vga);
  EXPECT_EQ(shelf.font_for(look_of(true, ""))->glyph('A')[0], 0x18);
}

// The nine-pixel look gives 9 until a width of 8 is given; the scale is passed through as it is.
TEST(FontShelf, TheLayoutIsTheLooksSpacingUnlessGiven) {
  EXPECT_EQ(layout_for(look_of(false, "", true), std::nullopt, 2).cell_width, 9);
  EXPECT_EQ(layout_for(look_of(false, "", true), std::nullopt, 2).scale, 2);
  EXPECT_EQ(layout_for(look_of(false, "", true), 8, 1).cell_width, 8);
}

}  // namespace
}  // namespace kib
