// SPDX-License-Identifier: MIT
// Which format an art file is written in: recognised from its first bytes, its name's extension
// and the few SAUCE fields that name a format, given as plain values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kib {

enum class ArtFormat {
  kAnsi,        // text and ANSI escape sequences, drawn by the byte loop
  kBin,         // raw character/attribute pairs
  kXBin,        // eXtended BIN: header, palette, font, raw or compressed cells
  kAdf,         // ArtWorx: palette, font, 80-column cells
  kIdf,         // iCEDraw: bounds, cells with runs, font and palette at the end
  kTundraDraw,  // glyphs with 24-bit colours and positions
  kPcBoard,     // text with @X colour codes
  kAvatar,      // text with Avatar/0 control codes
};

// The fields of a file's SAUCE record that recognition and the decoders read.
struct SauceValues {
  std::uint8_t data_type = 0;
  std::uint8_t file_type = 0;
  std::uint16_t tinfo1 = 0;
  std::uint8_t flags = 0;
};

// The format of a file whose first bytes are `start` (at least the first 9 bytes of the file,
// or all of a shorter one), whose name is `name` (a path is fine: its last part is read) and
// whose SAUCE record is `sauce`. The first test that applies decides: a signature, then the
// SAUCE record, then the extension in any case; otherwise ANSI.
ArtFormat recognise_format(std::span<const std::uint8_t> start, std::string_view name,
                           const std::optional<SauceValues>& sauce);

// The format's name as messages and reports give it: "ANSI", "BIN", "XBin" ...
std::string_view format_name(ArtFormat format);

}  // namespace kib
