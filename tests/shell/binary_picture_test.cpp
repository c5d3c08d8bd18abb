// SPDX-License-Identifier: MIT
// Pictures of cells in the viewer: BIN, XBin and TundraDraw files placed on the page row by
// row, their rows scrolled into the store, their palettes as the cells' own colours, and the
// glyphs' look each file asks for.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/archive/archive_files.h"
#include "console/host/host_files.h"
#include "console/translate/translating_files.h"
#include "formats/art_bytes.h"
#include "support/pack_writer.h"
#include "support/program_run.h"
#include "support/sauce_bytes.h"
#include "support/viewing.h"

namespace kib {
namespace {

using test::Bytes;
using test::cat;
using test::cell_at;

std::string text_of(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The cells of the test pictures: row r, column c. Two equal cells open each row, so that a
// compressed row holds a run of each kind the tests use.
ArtCell picture_cell(int row, int col) {
  const auto attr = static_cast<std::uint8_t>(0x10 * (row % 8) + 1 + (col < 2 ? 0 : col % 15));
  if (col < 2) return {'#', attr, std::nullopt};
  return {static_cast<std::uint8_t>('A' + (row + col) % 26), attr, std::nullopt};
}

// The glyphs of a picture row as the page shows them, `width` of them.
std::string picture_row(int row, int width) {
  std::string text;
  for (int col = 0; col < width; ++col) text += static_cast<char>(picture_cell(row, col).glyph);
  return text;
}

// Row `row` of the test pictures as raw character/attribute pairs.
Bytes raw_cells_row(int row, int width) {
  Bytes out;
  for (int col = 0; col < width; ++col) {
    const ArtCell cell = picture_cell(row, col);
    out.push_back(cell.glyph);
    out.push_back(cell.attribute);
  }
  return out;
}

// Raw character/attribute pairs, row after row.
Bytes raw_cells(int width, int height) {
  Bytes out;
  for (int row = 0; row < height; ++row) {
    const Bytes cells = raw_cells_row(row, width);
    out.insert(out.end(), cells.begin(), cells.end());
  }
  return out;
}

// The same cells compressed: per row, a run of one glyph in one attribute for the two equal
// cells, then the rest as raw pairs.
Bytes compressed_cells(int width, int height) {
  Bytes out;
  for (int row = 0; row < height; ++row) {
    const ArtCell first = picture_cell(row, 0);
    out.insert(out.end(), {0xC1, first.glyph, first.attribute});
    out.push_back(static_cast<std::uint8_t>(width - 3));
    for (int col = 2; col < width; ++col) {
      out.push_back(picture_cell(row, col).glyph);
      out.push_back(picture_cell(row, col).attribute);
    }
  }
  return out;
}

constexpr std::uint8_t kPaletteFlag = 0x01, kFontFlag = 0x02, kCompressFlag = 0x04,
                       kNonBlinkFlag = 0x08, k512Flag = 0x10;

Bytes xbin(int width, int height, bool compressed, std::uint8_t flags = 0, Bytes extras = {}) {
  if (compressed) flags |= kCompressFlag;
  const std::uint8_t font_height = (flags & kFontFlag) ? 8 : 16;
  return cat({test::xbin_header(static_cast<unsigned>(width), static_cast<unsigned>(height),
                                font_height, flags),
              extras, compressed ? compressed_cells(width, height) : raw_cells(width, height)});
}

// A palette whose colour k is (k, 2k, 63 - k) in the VGA's six bits.
Bytes palette_bytes() {
  Bytes out;
  for (int k = 0; k < 16; ++k) {
    out.insert(out.end(), {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(2 * k),
                           static_cast<std::uint8_t>(63 - k)});
  }
  return out;
}

OwnColour palette_colour(int k) {
  return own_colour(widen_vga_component(static_cast<std::uint8_t>(k)),
                    widen_vga_component(static_cast<std::uint8_t>(2 * k)),
                    widen_vga_component(static_cast<std::uint8_t>(63 - k)));
}

// A BIN of 80 columns (SAUCE file type 40) of `height` rows, with the record's flags.
std::string bin_80(int height, std::uint8_t flags = 0, const std::string& font = "") {
  test::SauceFields f;
  f.data_type = 5;
  f.file_type = 40;
  f.flags = flags;
  f.font = font;
  return text_of(raw_cells(80, height)) + "\x1a" + test::sauce_record(f);
}

struct XBinKind {
  const char* name;
  bool compressed;
};

class TallXBin : public testing::TestWithParam<XBinKind> {};

// 30 rows of 40 columns: the page shows the last 25, the store the first 5, and each Up in
// the wait brings the next older one back at the top.
TEST_P(TallXBin, ScrollsItsFirstRowsIntoTheStoreAndReviewBringsThemBack) {
  test::Viewing v;
  std::vector<std::string> tops;
  for (int up = 0; up < 6; ++up) {
    v.machine().when_idle([&] {
      tops.push_back(test::row_text(v.page(), 0, 0, 40));
      v.machine().press(keys::kUp);
    });
  }
  v.machine().when_idle_press('q');
  v.view(text_of(xbin(40, 30, GetParam().compressed)), "TALL.XB");
  ASSERT_EQ(tops.size(), 6u);
  EXPECT_EQ(tops[0], picture_row(5, 40)) << "the page before any review";
  for (int up = 1; up <= 5; ++up) EXPECT_EQ(tops[up], picture_row(5 - up, 40)) << up;
  EXPECT_EQ(v.rs().ScrollbackUsed, 1);
}

TEST_P(TallXBin, PlacesEachRowInItsCellsAndLeavesTheRestOfThePageRowBlank) {
  test::Viewing v;
  v.draw(text_of(xbin(40, 30, GetParam().compressed)), "TALL.XB");
  EXPECT_EQ(v.page().columns(), 80);
  for (int row = 0; row < kScreenRows; ++row) {
    EXPECT_EQ(test::row_text(v.page(), row, 0, 40), picture_row(row + 5, 40)) << row;
    EXPECT_EQ(test::row_text(v.page(), row, 40), std::string(40, ' ')) << row;
  }
  EXPECT_EQ(cell_at(v.page(), 3, 7).attr, picture_cell(8, 7).attribute);
  EXPECT_EQ(v.rs().ScrollbackPos, v.rs().ScrollbackSize - 5 * line_record_step(v.page().shape()));
  EXPECT_EQ(v.rs().FileStatus, file_status::kEndOfFile);
}

INSTANTIATE_TEST_SUITE_P(Cells, TallXBin,
                         testing::Values(XBinKind{"Raw", false}, XBinKind{"Compressed", true}),
                         [](const testing::TestParamInfo<XBinKind>& param) {
                           return std::string(param.param.name);
                         });

TEST(CellPicture, TwentyFiveRowsFillThePageWithoutAScroll) {
  test::Viewing v;
  v.draw(bin_80(25), "FULL.BIN");
  EXPECT_EQ(test::row_text(v.page(), 0, 0, 80), picture_row(0, 80));
  EXPECT_EQ(test::row_text(v.page(), 24, 0, 80), picture_row(24, 80));
  EXPECT_EQ(v.rs().ScrollbackUsed, 0);
  EXPECT_EQ(v.rs().CursorRow, 24);
}

// A Ctrl-Z is a glyph or an attribute like any other in a picture, however the file is named.
TEST(CellPicture, AByteOf1AhIsACellNotTheEnd) {
  test::Viewing v;
  const Bytes cells = {'a', 0x1A, 0x1A, 0x07, 'b', 0x1E, 'c', 0x1A};
  test::SauceFields f;
  f.data_type = 5;
  f.file_type = 1;  // two columns
  v.draw(text_of(cells) + "\x1a" + test::sauce_record(f), "CTRLZ.ANS");
  EXPECT_EQ(test::row_text(v.page(), 0, 0, 2), "a\x1a");
  EXPECT_EQ(test::row_text(v.page(), 1, 0, 2), "bc");
  EXPECT_EQ(cell_at(v.page(), 0, 0).attr, 0x1A);
  EXPECT_EQ(cell_at(v.page(), 1, 0).attr, 0x1E);
  EXPECT_EQ(cell_at(v.page(), 1, 1).attr, 0x1A);
}

// The XBin signature holds a Ctrl-Z, where a text ends: the letters before it alone, at the end
// of a file or before its trailer, are text; with the Ctrl-Z and a header after them, a picture.
TEST(CellPicture, TheSignaturesLettersAloneAreTextAndWithItsCtrlZAPicture) {
  test::Viewing v;
  v.draw("XBIN");
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "XBIN");
  test::SauceFields f;
  v.draw("XBIN\x1a" + test::sauce_record(f));
  EXPECT_EQ(test::trimmed_row(v.page(), 0), "XBIN");
  v.draw(text_of(xbin(4, 1, false)));
  EXPECT_EQ(test::row_text(v.page(), 0, 0, 4), picture_row(0, 4));
}

// The keyboard of a machine that gets a key at the poll `at`, counting from 1.
class KeyAtPoll final : public Keyboard {
 public:
  KeyAtPoll(MemoryConsole& machine, int at, KeyWord key) : machine_(machine), at_(at), key_(key) {}
  KeyWord read_key() override { return machine_.read_key(); }
  bool store_key(KeyWord key) override { return machine_.store_key(key); }
  bool enhanced_key_waiting() override { return machine_.enhanced_key_waiting(); }
  KeyWord enhanced_read_key() override { return machine_.enhanced_read_key(); }

 protected:
  bool ask_key_waiting() override {
    if (++polls_ == at_) machine_.press(key_);
    return machine_.key_waiting();
  }

 private:
  MemoryConsole& machine_;
  int at_;
  KeyWord key_;
  int polls_ = 0;
};

TEST(CellPicture, AKeyBeforeARowStopsTheDrawingThere) {
  MemoryDisk* disk = new MemoryDisk;
  disk->add_file("TALL.XB", text_of(xbin(40, 60, true)));
  MemoryConsole machine({}, std::unique_ptr<DosFiles>(disk));
  KeyAtPoll keyboard(machine, 41, 'x');
  Console console{machine, keyboard, machine, machine.files(), machine.arena(), machine, machine};
  auto program = std::make_unique<Program>(console);
  acquire_scrollback(*program);
  set_text(program->shell.FileName, "TALL.XB");
  EXPECT_EQ(draw_file(*program), DrawingEnd::kStoppedByKey);
  // Rows 0 to 39 were placed, the last 25 of them on the page.
  EXPECT_EQ(test::row_text(machine.page(), 24, 0, 40), picture_row(39, 40));
  EXPECT_EQ(test::row_text(machine.page(), 0, 0, 40), picture_row(15, 40));
  EXPECT_EQ(disk->open_count(), 0);
  EXPECT_EQ(machine.keys_buffered(), 0u);
}

TEST(CellPicture, PagePauseWaitsAfterEachScreenfulOfRows) {
  test::Viewing v;
  v.rs().PagePause = 1;
  std::vector<std::string> at_pause;
  for (int pause = 0; pause < 2; ++pause) {
    v.machine().when_idle([&] {
      at_pause.push_back(test::row_text(v.page(), 23, 0, 40) + "|" +
                         test::row_text(v.page(), 24, 0, 40));
      v.machine().press('x');
    });
  }
  v.draw(text_of(xbin(40, 60, false)), "TALL.XB");
  ASSERT_EQ(at_pause.size(), 2u);
  // The 24th line advance waits, before row 24 is placed; the 48th before row 48.
  EXPECT_EQ(at_pause[0], picture_row(23, 40) + "|" + std::string(40, ' '));
  EXPECT_EQ(at_pause[1], picture_row(46, 40) + "|" + picture_row(47, 40));
  EXPECT_EQ(test::row_text(v.page(), 24, 0, 40), picture_row(59, 40));
}

// With a display speed, each row waits as long as an escape sequence does: a picture of 30 rows
// takes the ticks of 30 sequences.
TEST(CellPicture, DisplaySpeedWaitsAfterEachRowAsAfterASequence) {
  const auto ticks_to_draw = [](const std::string& file, const std::string& name) {
    test::Viewing v;
    v.rs().DisplaySpeed = 2;
    const std::uint32_t before = v.machine().ticks();
    v.draw(file, name);
    return v.machine().ticks() - before;
  };
  std::string sequences;
  for (int k = 0; k < 30; ++k) sequences += "\x1b[m";
  const std::uint32_t picture = ticks_to_draw(text_of(xbin(40, 30, false)), "TALL.XB");
  EXPECT_EQ(picture, ticks_to_draw(sequences, "SEQ.ANS"));
  EXPECT_GT(picture, 30u * 2 - 1);
}

struct PaletteCase {
  const char* name;
  std::uint8_t flags;
  std::uint8_t attribute;
  int fore;  // the palette's colours the cell shows
  int back;
  Bit7 bit7;
};

class XBinPalette : public testing::TestWithParam<PaletteCase> {};

TEST_P(XBinPalette, GivesEachCellItsAttributesColoursFromThePalette) {
  const PaletteCase& c = GetParam();
  Bytes extras = palette_bytes();
  if (c.flags & kFontFlag) {
    const Bytes font = test::counting(8 * ((c.flags & k512Flag) ? 512 : 256));
    extras.insert(extras.end(), font.begin(), font.end());
  }
  const Bytes file = cat({test::xbin_header(2, 1, (c.flags & kFontFlag) ? 8 : 16,
                                            static_cast<std::uint8_t>(kPaletteFlag | c.flags)),
                          extras,
                          {'X', c.attribute, 'Y', 0x07}});
  test::Viewing v;
  std::optional<Bit7> bit7;
  v.machine().when_idle([&] {
    bit7 = v.machine().bit7();
    v.machine().press('q');
  });
  v.view(text_of(file), "PAL.XB");
  EXPECT_EQ(bit7, c.bit7);
  EXPECT_TRUE(v.program().colours().clear())
      << "the palette's colours are dropped after the viewing";
  v.draw(text_of(file), "PAL.XB");
  EXPECT_EQ(cell_at(v.page(), 0, 0), (test::Cell{'X', c.attribute})) << "the page's bytes";
  EXPECT_EQ(v.program().colours().at(0),
            (ColourPair{palette_colour(c.fore), palette_colour(c.back)}));
  EXPECT_EQ(v.program().colours().at(1), (ColourPair{palette_colour(7), palette_colour(0)}));
  EXPECT_TRUE(v.program().colours().at(2).empty()) << "past the picture's width";
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, XBinPalette,
    testing::Values(PaletteCase{"Plain", 0, 0x1E, 14, 1, Bit7::kBlink},
                    PaletteCase{"BlinkingBitIsNoColour", 0, 0xC3, 3, 4, Bit7::kBlink},
                    PaletteCase{"NonBlinkBrightBackground", kNonBlinkFlag, 0xC3, 3, 12,
                                Bit7::kBrightBackground},
                    PaletteCase{"Glyphs512BitThreeIsTheFont", kFontFlag | k512Flag, 0x2B, 3, 2,
                                Bit7::kBlink},
                    PaletteCase{"Glyphs256BitThreeIsBright", kFontFlag, 0x2B, 11, 2, Bit7::kBlink}),
    [](const testing::TestParamInfo<PaletteCase>& param) { return std::string(param.param.name); });

TEST(CellPicture, WithoutAPaletteTheCellsShowTheirAttributesColours) {
  test::Viewing v;
  v.draw(text_of(xbin(40, 3, false)), "PLAIN.XB");
  EXPECT_TRUE(v.program().colours().clear());
}

TEST(CellPicture, TundraDrawCellsCarryTheirOwnColours) {
  const Bytes file = cat({test::tundra_signature(), {0x06, 'T', 0, 250, 128, 7, 0, 3, 60, 90}});
  test::Viewing v;
  v.draw(text_of(file), "TRUE.TND");
  EXPECT_EQ(cell_at(v.page(), 0, 0).ch, 'T');
  EXPECT_EQ(v.program().colours().at(0),
            (ColourPair{own_colour(250, 128, 7), own_colour(3, 60, 90)}));
}

struct WidthCase {
  const char* name;
  std::string file;
  const char* file_name;
  std::int16_t asked;  // Columns, 0: none
  int columns;
};

class PictureWidth : public testing::TestWithParam<WidthCase> {};

TEST_P(PictureWidth, IsThePagesWidthUnlessOneIsAskedForEveryFile) {
  const WidthCase& c = GetParam();
  test::Viewing v;
  v.program().shell.Columns = c.asked;
  v.draw(c.file, c.file_name);
  EXPECT_EQ(v.page().columns(), c.columns);
}

std::string bin_of_type(std::uint8_t file_type, std::uint16_t tinfo1) {
  test::SauceFields f;
  f.data_type = 5;
  f.file_type = file_type;
  f.tinfo = {tinfo1, 25, 0, 0};
  return "art" + std::string("\x1a") + test::sauce_record(f);
}

std::string xbin_with_record(int width, std::uint16_t tinfo1) {
  test::SauceFields f;
  f.data_type = 6;
  f.tinfo = {tinfo1, 25, 0, 0};
  return text_of(xbin(width, 2, false)) + "\x1a" + test::sauce_record(f);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureWidth,
    testing::Values(
        // Binary text is 2 x its file type wide, whatever TInfo1 says.
        WidthCase{"BinaryTextFileType80", bin_of_type(80, 160), "ART.ANS", 0, 160},
        WidthCase{"BinaryTextFileType40", bin_of_type(40, 160), "ART.ANS", 0, 80},
        WidthCase{"BinWithoutRecord", text_of(raw_cells(160, 2)), "ART.BIN", 0, 160},
        WidthCase{"XBinsOwnWidth", xbin_with_record(200, 80), "ART.XB", 0, 200},
        WidthCase{"XBinNarrowerSitsOn80", xbin_with_record(20, 160), "ART.XB", 0, 80},
        WidthCase{"XBinWiderIsCut", text_of(xbin(1200, 1, false)), "ART.XB", 0, 1000},
        WidthCase{"AskedWins", xbin_with_record(200, 80), "ART.XB", 120, 120},
        WidthCase{"Asked80Wins", text_of(raw_cells(160, 2)), "ART.BIN", 80, 80}),
    [](const testing::TestParamInfo<WidthCase>& param) { return std::string(param.param.name); });

TEST(CellPicture, ACutPictureKeepsItsLeftColumns) {
  test::Viewing v;
  v.program().shell.Columns = 80;
  v.draw(text_of(raw_cells(160, 2)), "WIDE.BIN");
  EXPECT_EQ(test::row_text(v.page(), 1), picture_row(1, 80));
}

struct LongPicture {
  const char* name;
  const char* file;
  std::size_t header_bytes;  // before the cells
  int columns;
};

class LongPictureFile : public testing::TestWithParam<LongPicture> {};

// A file of a BIN's or an ADF's name holding more rows than a picture keeps (a disc image named
// .BIN, say) is read only as far as the last row kept: a read past it would fail here.
TEST_P(LongPictureFile, IsReadOnlyAsFarAsTheLastRowThePictureKeeps) {
  const LongPicture& kind = GetParam();
  const int rows = static_cast<int>(kArtMaxRows) + 3;
  const std::size_t row_bytes = 2 * static_cast<std::size_t>(kind.columns);
  const std::size_t kept_bytes = kind.header_bytes + kArtMaxRows * row_bytes;
  std::string content(kind.header_bytes, '\0');
  content.reserve(kind.header_bytes + static_cast<std::size_t>(rows) * row_bytes);
  for (int row = 0; row < rows; ++row) content += text_of(raw_cells_row(row, kind.columns));
  test::Viewing v;
  v.disk().add({kind.file, 0, std::move(content), kept_bytes, dos_error::kReadFault});
  set_text(v.program().shell.FileName, kind.file);
  EXPECT_EQ(draw_file(v.program()), DrawingEnd::kEndOfFile);
  close_view_file(v.program());
  EXPECT_EQ(v.rs().FileStatus, file_status::kEndOfFile);
  const int last = static_cast<int>(kArtMaxRows) - 1;
  EXPECT_EQ(test::row_text(v.page(), kScreenRows - 1, 0, 80), picture_row(last, 80));
  EXPECT_EQ(v.disk().open_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, LongPictureFile,
                         testing::Values(LongPicture{"Bin", "GAME.BIN", 0, 160},
                                         LongPicture{"Adf", "LONG.ADF", 1 + 64 * 3 + 4096, 80}),
                         [](const testing::TestParamInfo<LongPicture>& param) {
                           return std::string(param.param.name);
                         });

TEST(GlyphLook, EachFileSetsItsOwnAndTheFileListGetsTheVgasBack) {
  struct LookCase {
    const char* what;
    std::string file;
    const char* name;
    GlyphLook look;
  };
  const Bytes font = test::counting(8 * 256);
  const Bytes with_font = cat({test::xbin_header(2, 1, 8, kFontFlag), font, {'a', 7, 'b', 7}});
  test::SauceFields ansi;
  ansi.font = "IBM VGA 850";
  ansi.flags = 0x04;  // letter spacing 2: nine pixels
  const LookCase cases[] = {
      {"an ANSI file naming a font and nine-pixel cells", "art\x1a" + test::sauce_record(ansi),
       "ART.ANS", GlyphLook{std::nullopt, "IBM VGA 850", true}},
      {"a BIN naming a font", bin_80(1, 0x02, " IBM VGA "), "ART.BIN",
       GlyphLook{std::nullopt, "IBM VGA", false}},
      {"an XBin with its own font", text_of(with_font), "FONT.XB",
       GlyphLook{ScreenFont{8, 256, font}, "", false}},
      {"a file without a record", "art", "ART.ANS", GlyphLook{}},
  };
  for (const LookCase& c : cases) {
    test::Viewing v;
    std::optional<GlyphLook> seen;
    v.machine().when_idle([&] {
      seen = v.machine().glyph_look();
      v.machine().press('q');
    });
    v.view(c.file, c.name);
    EXPECT_EQ(seen, c.look) << c.what;
    EXPECT_EQ(v.machine().glyph_look(), GlyphLook{}) << c.what << ": dropped afterwards";
  }
}

enum class Service { kMemory, kHost, kZip, kTarGz, kTranslated };

struct ServiceCase {
  const char* name;
  Service service;
};

// A file service of each kind, serving a picture of 250 rows of 160 columns (over 64 KB, with
// many a 1Ah among its attributes) and a text with a Ctrl-Z.
class EveryService : public test::TestFolder, public testing::WithParamInterface<ServiceCase> {
 protected:
  EveryService() : TestFolder("cell_picture_services") {}

  static std::string picture() {
    test::SauceFields f;
    f.data_type = 5;
    f.file_type = 80;
    return text_of(raw_cells(160, 250)) + "\x1a" + test::sauce_record(f);
  }

  // The service, and the names its files open by: a picture its record names, one only its
  // signature names, and a text.
  std::unique_ptr<DosFiles> service(std::vector<std::string>& names) {
    const std::vector<test::PackMember> members = {{"PIC.ANS", picture()},
                                                   {"SIG.ANS", text_of(xbin(160, 250, false))},
                                                   {"TEXT.ANS",
                                                    "ab\x1a"
                                                    "cd"}};
    names.clear();
    for (const test::PackMember& m : members) names.push_back(m.path);
    switch (GetParam().service) {
      case Service::kMemory:
      case Service::kTranslated: {
        auto disk = std::make_unique<MemoryDisk>();
        for (const test::PackMember& m : members) disk->add_file(m.path, m.content);
        if (GetParam().service == Service::kMemory) return disk;
        return std::make_unique<TranslatingFiles>(std::move(disk));
      }
      case Service::kHost:
        for (std::size_t k = 0; k < members.size(); ++k)
          names[k] = file(members[k].path, members[k].content);
        return std::make_unique<HostFiles>();
      case Service::kZip:
      case Service::kTarGz: {
        const std::string pack = (dir_ / "art.pack").string();
        test::write_pack(
            pack,
            GetParam().service == Service::kZip ? test::PackFormat::kZip : test::PackFormat::kTarGz,
            members);
        return ArchiveFiles::open_pack(pack).files;
      }
    }
    return nullptr;
  }
};

TEST_P(EveryService, ReadsAPictureOnPastItsCtrlZsAndStillEndsATextAtOne) {
  std::vector<std::string> names;
  std::unique_ptr<DosFiles> files = service(names);
  ASSERT_NE(files, nullptr);
  MemoryConsole machine({}, std::move(files));
  Console console = machine.console();
  auto program = std::make_unique<Program>(console);
  acquire_scrollback(*program);
  const auto draw = [&](const std::string& name) {
    set_text(program->shell.FileName, name);
    draw_file(*program);
    close_view_file(*program);
  };
  for (std::size_t k = 0; k < 2; ++k) {
    draw(names[k]);
    ASSERT_EQ(machine.page().columns(), 160) << names[k];
    for (int row = 0; row < kScreenRows; ++row) {
      ASSERT_EQ(test::row_text(machine.page(), row), picture_row(225 + row, 160)) << names[k];
    }
    EXPECT_EQ(cell_at(machine.page(), 0, 11).attr, picture_cell(225, 11).attribute);
  }
  draw(names[2]);
  EXPECT_EQ(test::trimmed_row(machine.page(), 0), "ab");
}

INSTANTIATE_TEST_SUITE_P(
    Services, EveryService,
    testing::Values(ServiceCase{"Memory", Service::kMemory}, ServiceCase{"Host", Service::kHost},
                    ServiceCase{"Zip", Service::kZip}, ServiceCase{"TarGz", Service::kTarGz},
                    ServiceCase{"Translated", Service::kTranslated}),
    [](const testing::TestParamInfo<ServiceCase>& param) { return std::string(param.param.name); });

class KibrenderCellPicture : public test::TestFolder {
 protected:
  KibrenderCellPicture() : TestFolder("kibrender_cell_picture") {}
};

TEST_F(KibrenderCellPicture, BinAndUtf8GiveAnXBinsCells) {
  const std::string path = file("tall.xb", text_of(xbin(40, 30, true)));
  const test::ProgramRun bin = test::run_program(KIBRENDER_PATH, "--bin " + path);
  ASSERT_EQ(bin.status, 0) << bin.err;
  ASSERT_EQ(bin.out.size(), 30u * 160);
  for (int row = 0; row < 30; ++row) {
    for (int col = 0; col < 40; ++col) {
      const ArtCell cell = picture_cell(row, col);
      ASSERT_EQ(bin.out[row * 160 + col * 2], static_cast<char>(cell.glyph)) << row << "," << col;
      ASSERT_EQ(bin.out[row * 160 + col * 2 + 1], static_cast<char>(cell.attribute));
    }
  }
  const test::ProgramRun utf8 = test::run_program(KIBRENDER_PATH, "--utf8 " + path);
  ASSERT_EQ(utf8.status, 0) << utf8.err;
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < utf8.out.size(); ++at) {
    if (utf8.out[at] == '\x1b') {  // an SGR sequence: the colours between the glyphs
      at = utf8.out.find('m', at);
    } else if (utf8.out[at] == '\n') {
      lines.emplace_back();
    } else {
      lines.back() += utf8.out[at];
    }
  }
  ASSERT_GE(lines.size(), 30u);
  for (int row = 0; row < 30; ++row) EXPECT_EQ(lines[row].substr(0, 40), picture_row(row, 40));
}

// kibrender's own file service stages what it reads: the bytes after an XBin's Ctrl-Z must
// show at once, on disk and in a pack, or its letters would be drawn as text.
TEST_F(KibrenderCellPicture, AnXBinNamedAsTextIsKnownByItsSignature) {
  const std::string picture = text_of(xbin(40, 30, true));
  const std::string pack = (dir_ / "art.zip").string();
  test::write_pack(pack, test::PackFormat::kZip, {{"SIG.ANS", picture}});
  for (const std::string& path : {file("sig.ans", picture), pack + "/SIG.ANS"}) {
    const test::ProgramRun bin = test::run_program(KIBRENDER_PATH, "--bin " + path);
    ASSERT_EQ(bin.status, 0) << path << ": " << bin.err;
    ASSERT_EQ(bin.out.size(), 30u * 160) << path;
    EXPECT_EQ(bin.out[0], static_cast<char>(picture_cell(0, 0).glyph)) << path;
    EXPECT_EQ(bin.out[29 * 160 + 39 * 2], static_cast<char>(picture_cell(29, 39).glyph)) << path;
  }
}

}  // namespace
}  // namespace kib
