// SPDX-License-Identifier: MIT
// The SAUCE trailer that ends most ANSI art: an optional Ctrl-Z, an optional comment block and
// a 128-byte record with the title, author, group, date, width and flags of the picture.
// A pure parser over bytes: it reads no file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kib {

inline constexpr std::size_t kSauceRecordSize = 128;
inline constexpr std::size_t kSauceCommentLineSize = 64;
inline constexpr std::size_t kSauceCommentIdSize = 5;  // "COMNT"
// The most a trailer can take: one Ctrl-Z, "COMNT" and 255 comment lines, the record.
inline constexpr std::size_t kSauceMaxTrailerSize =
    1 + kSauceCommentIdSize + 255 * kSauceCommentLineSize + kSauceRecordSize;

using SauceBytes = std::span<const std::uint8_t>;

// The record's fields as stored: text fields are the raw code page 437 bytes of their fixed
// width, numbers are decoded from little-endian.
struct SauceRecord {
  std::array<std::uint8_t, 35> title{};
  std::array<std::uint8_t, 20> author{};
  std::array<std::uint8_t, 20> group{};
  std::array<std::uint8_t, 8> date{};  // CCYYMMDD
  std::uint32_t file_size = 0;
  std::uint8_t data_type = 0;
  std::uint8_t file_type = 0;
  std::array<std::uint16_t, 4> tinfo{};
  std::uint8_t comment_lines = 0;  // as the record says, whether or not the block is there
  std::uint8_t flags = 0;
  std::array<std::uint8_t, 22> font{};  // TInfoS: the font name for character data
};

// What a file's trailer said.
struct SauceInfo {
  SauceRecord record;
  // The comment block's lines, raw, 64 bytes each; empty unless the block stands where the
  // record's count puts it.
  std::vector<std::array<std::uint8_t, kSauceCommentLineSize>> comments;
};

// A trailer found at the end of a file.
struct SauceTrailer {
  std::uint64_t start = 0;  // offset of the trailer's first byte: where the picture ends
  SauceInfo info;
};

// Character (1) and binary text (5) data whose flags ask for iCE colours: the attribute's
// bit 7 then selects a bright background instead of blinking.
bool sauce_wants_ice(const SauceRecord& record);

// The columns a character picture says it is drawn in: TInfo1 of an ASCII, ANSI or ANSiMation
// file (data type 1, file type 0, 1 or 2); 0 for every other record, where TInfo1 counts
// something else or nothing.
std::uint16_t sauce_text_columns(const SauceRecord& record);

// Finds the trailer of a file of `file_size` bytes whose last bytes are `tail` (the whole
// file, or at least its last kSauceMaxTrailerSize bytes; a shorter tail of a longer file
// finds only what it holds). nullopt when the file's last 128 bytes are not a record.
std::optional<SauceTrailer> find_sauce_trailer(SauceBytes tail, std::uint64_t file_size);

}  // namespace kib
