// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "art_bytes.h"
#include "formats/art_format.h"
#include "formats/decoders.h"

namespace kib {
namespace {

using test::Bytes;
using test::bytes;

// Checks how a file's format is chosen from its first bytes, its name and its SAUCE record, which
// widths that record gives, and which formats decode to a picture. A signature wins over the
// record, a record that names a format other than ANSI wins over the extension, and ANSI is left
// when nothing applies. The tables set these sources against each other, so that a change in their
// order shows as a wrong format.
SauceValues sauce(std::uint8_t data_type, std::uint8_t file_type, std::uint16_t tinfo1 = 0,
                  std::uint8_t flags = 0) {
  return {data_type, file_type, tinfo1, flags};
}

TEST(Recognition, TheFirstTestThatAppliesDecides) {
  struct Case {
    const char* what;
    Bytes start;
    const char* name;
    // An empty optional means a file without a record, which is not the same as a record full of
    // zeros.
    std::optional<SauceValues> sauce;
    ArtFormat format;
  };
  // These bytes match no signature, so the rows that use them are decided by the record or the
  // name alone.
  const Bytes ansi = bytes("\x1b[0;1mHello");
  // Four signature bytes, then 16-bit fields with the low byte first; 0x4F is 79, the last column
  // of a picture 80 wide.
  const Bytes idf_start = {0x04, '1', '.', '4', 0, 0, 0, 0, 0x4F, 0, 0x18, 0};
  // The IDF signature counts only together with the .idf extension, unlike those of XBin and
  // TundraDraw, which win under other names too. A record for ANSI, sauce(1, 1), or for a kind not
  // drawn here, sauce(2, 0), decides nothing and leaves the choice to the extension. Both slash
  // and backslash end a folder's name.
  const Case cases[] = {
      {"XBin signature", bytes("XBIN\x1A\x50"), "ART.ANS", std::nullopt, ArtFormat::kXBin},
      {"signature before SAUCE", bytes("XBIN\x1A"), "ART.ANS", sauce(5, 40), ArtFormat::kXBin},
      {"signature without its Ctrl-Z", bytes("XBIN\x50"), "ART.ANS", std::nullopt,
       ArtFormat::kAnsi},
      {"TundraDraw signature", bytes("\x18TUNDRA24\x41"), "ART", sauce(1, 1),
       ArtFormat::kTundraDraw},
      {"IDF signature at the start of a .IDF", idf_start, "x.idf", sauce(1, 1), ArtFormat::kIdf},
      {"IDF signature elsewhere is not one", idf_start, "x.ans", std::nullopt, ArtFormat::kAnsi},
      {"SAUCE binary text", ansi, "ART.ANS", sauce(5, 80), ArtFormat::kBin},
      {"SAUCE XBin", ansi, "ART.ANS", sauce(6, 0), ArtFormat::kXBin},
      {"SAUCE PCBoard", ansi, "ART.ANS", sauce(1, 4), ArtFormat::kPcBoard},
      {"SAUCE Avatar", ansi, "ART.ANS", sauce(1, 5), ArtFormat::kAvatar},
      {"SAUCE TundraDraw", ansi, "ART.ANS", sauce(1, 8), ArtFormat::kTundraDraw},
      {"SAUCE before the extension", ansi, "ART.XB", sauce(1, 4), ArtFormat::kPcBoard},
      {"SAUCE ANSI leaves the extension", ansi, "ART.XB", sauce(1, 1), ArtFormat::kXBin},
      {"SAUCE of another kind", ansi, "ART.BIN", sauce(2, 0), ArtFormat::kBin},
      {".XB", ansi, "ART.XB", std::nullopt, ArtFormat::kXBin},
      {".bin in lower case", ansi, "art.bin", std::nullopt, ArtFormat::kBin},
      {".Adf in mixed case", ansi, "Art.Adf", std::nullopt, ArtFormat::kAdf},
      {".IDF without its signature", ansi, "ART.IDF", std::nullopt, ArtFormat::kIdf},
      {".TND", ansi, "ART.TND", std::nullopt, ArtFormat::kTundraDraw},
      {".PCB", ansi, "ART.PCB", std::nullopt, ArtFormat::kPcBoard},
      {".avt", ansi, "art.avt", std::nullopt, ArtFormat::kAvatar},
      {"a path's last part", ansi, "PACK/sub dir\\ART.BIN", std::nullopt, ArtFormat::kBin},
      {"a folder's extension is not the file's", ansi, "ART.XB/PIC", std::nullopt,
       ArtFormat::kAnsi},
      {"the last extension counts", ansi, "ART.BIN.ANS", std::nullopt, ArtFormat::kAnsi},
      {"no extension", ansi, "ART", std::nullopt, ArtFormat::kAnsi},
      {"a dot alone", ansi, "ART.", std::nullopt, ArtFormat::kAnsi},
      {"an unknown extension", ansi, "ART.ICE", std::nullopt, ArtFormat::kAnsi},
      {"an empty file", Bytes{}, "ART.ANS", std::nullopt, ArtFormat::kAnsi},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(recognise_format(c.start, c.name, c.sauce), c.format) << c.what;
  }
}

TEST(Recognition, EachFormatHasAName) {
  // The list is written by hand, so a new format needs its own row here.
  const std::pair<ArtFormat, const char*> names[] = {
      {ArtFormat::kAnsi, "ANSI"},       {ArtFormat::kBin, "BIN"},
      {ArtFormat::kXBin, "XBin"},       {ArtFormat::kAdf, "ADF"},
      {ArtFormat::kIdf, "IDF"},         {ArtFormat::kTundraDraw, "TundraDraw"},
      {ArtFormat::kPcBoard, "PCBoard"}, {ArtFormat::kAvatar, "Avatar"},
  };
  // The expected name is a char pointer, so this compares text only as long as format_name returns
  // a string type and not a char pointer as well.
  for (const auto& [format, name] : names) EXPECT_EQ(format_name(format), name);
}

TEST(Recognition, WidthsComeFromTheSauceRecord) {
  struct Case {
    const char* what;
    std::optional<SauceValues> sauce;
    std::size_t bin;
    std::size_t tundra;
  };
  // For binary text the file type is half the width, so 40 gives 80 and 255 gives 510, with 0
  // falling back to 160. TundraDraw takes its width from TInfo1 of a character record, with 0
  // falling back to 80. The 2000 comes back uncut, because the limit of 1000 is applied when the
  // picture is decoded.
  const Case cases[] = {
      {"no record", std::nullopt, 160, 80},
      {"binary text, file type 0", sauce(5, 0), 160, 80},
      {"binary text, file type 40", sauce(5, 40), 80, 80},
      {"binary text, file type 255", sauce(5, 255), 510, 80},
      {"character data gives the BIN no width", sauce(1, 40, 132), 160, 132},
      {"TInfo1 0", sauce(1, 8, 0), 160, 80},
      {"TInfo1 over the widest kept", sauce(1, 8, 2000), 160, 2000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bin_columns(c.sauce), c.bin) << c.what;
    EXPECT_EQ(tundra_columns(c.sauce), c.tundra) << c.what;
  }
}

TEST(Recognition, OnlyTheBinaryFormatsDecodeToAPicture) {
  // These bytes are no valid file of the formats with a signature. The binary formats must still
  // return a picture, if only an empty one, since the absence of a picture means that the format
  // is text to be drawn another way.
  const Bytes some = bytes("ABCDEFGH");
  for (const ArtFormat format : {ArtFormat::kAnsi, ArtFormat::kPcBoard, ArtFormat::kAvatar}) {
    EXPECT_FALSE(decode_art(format, some, std::nullopt)) << format_name(format);
  }
  for (const ArtFormat format : {ArtFormat::kBin, ArtFormat::kXBin, ArtFormat::kAdf,
                                 ArtFormat::kIdf, ArtFormat::kTundraDraw}) {
    EXPECT_TRUE(decode_art(format, some, std::nullopt)) << format_name(format);
  }
}

}  // namespace
}  // namespace kib
