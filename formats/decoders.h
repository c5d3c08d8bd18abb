// SPDX-License-Identifier: MIT
// Pure decoders of the binary art formats, each over the bytes of a file without its SAUCE
// trailer. Damaged input draws what can be drawn: a header that lies about its size, data cut
// short or a run past the end gives the cells that are there, and no read or write goes
// outside the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/art_format.h"
#include "formats/art_picture.h"

namespace kib {

using ArtBytes = std::span<const std::uint8_t>;

// BIN: character/attribute pairs at `columns` a row, whole rows only.
ArtPicture decode_bin(ArtBytes bytes, std::size_t columns, bool ice);
// XBin: the 11-byte header, then the palette, the font and the cells its flags announce.
ArtPicture decode_xbin(ArtBytes bytes);
// ADF: a version byte, a 64-entry palette, a 4,096-byte font, then 80-column BIN cells.
ArtPicture decode_adf(ArtBytes bytes, bool ice);
// IDF: a 12-byte header with the bounds, cells with runs, then the font and the palette in
// the last 4,144 bytes.
ArtPicture decode_idf(ArtBytes bytes);
// TundraDraw: its 9-byte header, then glyphs, colour commands and positions, at `columns`.
ArtPicture decode_tundra(ArtBytes bytes, std::size_t columns);

// The columns of a BIN: 2 x the SAUCE file type for binary text (file type 0: 160), else 160.
std::size_t bin_columns(const std::optional<SauceValues>& sauce);
// The columns of a TundraDraw picture: SAUCE TInfo1 where it gives one, else 80.
std::size_t tundra_columns(const std::optional<SauceValues>& sauce);

// The bytes of a BIN that its decoder can use: kArtMaxRows rows at its columns.
std::size_t bin_bytes_used(const std::optional<SauceValues>& sauce);
// The bytes of an ADF that its decoder can use: its version, palette and font, then kArtMaxRows
// rows.
std::size_t adf_bytes_used();
// The bytes of a file that decoding it as `format` can use, where the format alone bounds them
// (BIN and ADF, whose rows past kArtMaxRows the picture leaves out); nullopt for the formats
// whose cells or trailer may lie anywhere in the file.
std::optional<std::size_t> art_bytes_used(ArtFormat format,
                                          const std::optional<SauceValues>& sauce);

// The picture of a file of one of the binary formats, with the width and iCE mode its SAUCE
// record gives; nullopt for ANSI, PCBoard and Avatar, which are read as streams of codes.
std::optional<ArtPicture> decode_art(ArtFormat format, ArtBytes bytes,
                                     const std::optional<SauceValues>& sauce);

}  // namespace kib
