// SPDX-License-Identifier: MIT
#include "formats/decoders.h"

namespace kib {
namespace {

// SAUCE flags bit 0: iCE colours.
bool sauce_ice(const std::optional<SauceValues>& sauce) {
  // Without a SAUCE record the answer is false, so a BIN or ADF then has blinking attributes.
  return sauce && (sauce->flags & 0x01) != 0;
}

}  // namespace

// The BIN bound uses the same bin_columns that decode_art lays the cells out with. Give both
// functions the same record: a narrower width here could cut off rows the decoder would have
// drawn.
std::optional<std::size_t> art_bytes_used(ArtFormat format,
                                          const std::optional<SauceValues>& sauce) {
  switch (format) {
    case ArtFormat::kBin:
      return bin_bytes_used(sauce);
    case ArtFormat::kAdf:
      return adf_bytes_used();
    case ArtFormat::kXBin:
    case ArtFormat::kIdf:
    case ArtFormat::kTundraDraw:
    case ArtFormat::kAnsi:
    case ArtFormat::kPcBoard:
    case ArtFormat::kAvatar:
      return std::nullopt;
  }
  // Reached only by a value that is none of the enumerators, since the switch names each of them.
  return std::nullopt;
}

// XBin and IDF take nothing from the SAUCE record, as their decoders set width and iCE mode
// themselves; TundraDraw takes only its width from it.
std::optional<ArtPicture> decode_art(ArtFormat format, ArtBytes bytes,
                                     const std::optional<SauceValues>& sauce) {
  switch (format) {
    case ArtFormat::kBin:
      return decode_bin(bytes, bin_columns(sauce), sauce_ice(sauce));
    case ArtFormat::kXBin:
      return decode_xbin(bytes);
    case ArtFormat::kAdf:
      return decode_adf(bytes, sauce_ice(sauce));
    case ArtFormat::kIdf:
      return decode_idf(bytes);
    case ArtFormat::kTundraDraw:
      return decode_tundra(bytes, tundra_columns(sauce));
    case ArtFormat::kAnsi:
    case ArtFormat::kPcBoard:
    case ArtFormat::kAvatar:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace kib
