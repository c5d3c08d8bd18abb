// SPDX-License-Identifier: MIT
#include "sauce/sauce.h"

#include <algorithm>
#include <cstring>

namespace kib {
namespace {

// Works backwards from the end of the file's tail: the fixed-size record comes last, its comment
// count tells how far before it a comment block would begin, and one Ctrl-Z may precede either.
// find_sauce_trailer checks the sizes and the signature before decode_record runs, because the
// field and number helpers index without bounds checks.
constexpr std::uint8_t kCtrlZ = 0x1A;

template <std::size_t N>
std::array<std::uint8_t, N> field(SauceBytes record, std::size_t offset) {
  std::array<std::uint8_t, N> out{};
  std::copy_n(record.begin() + static_cast<std::ptrdiff_t>(offset), N, out.begin());
  return out;
}

std::uint16_t le16(SauceBytes record, std::size_t offset) {
  // The low byte comes first: bytes 0x50, 0x00 give 80.
  return static_cast<std::uint16_t>(record[offset] | (record[offset + 1] << 8));
}

std::uint32_t le32(SauceBytes record, std::size_t offset) {
  return static_cast<std::uint32_t>(le16(record, offset)) |
         (static_cast<std::uint32_t>(le16(record, offset + 2)) << 16);
}

bool starts_with(SauceBytes bytes, const char* id) {
  // The length test comes first, so memcmp never reads past a short span.
  const std::size_t n = std::strlen(id);
  return bytes.size() >= n && std::memcmp(bytes.data(), id, n) == 0;
}

SauceRecord decode_record(SauceBytes r) {
  SauceRecord record;
  record.title = field<35>(r, 7);
  record.author = field<20>(r, 42);
  record.group = field<20>(r, 62);
  record.date = field<8>(r, 82);
  record.file_size = le32(r, 90);
  record.data_type = r[94];
  record.file_type = r[95];
  for (std::size_t i = 0; i < 4; ++i) record.tinfo[i] = le16(r, 96 + 2 * i);
  record.comment_lines = r[104];
  record.flags = r[105];
  record.font = field<22>(r, 106);
  return record;
}

}  // namespace

bool sauce_wants_ice(const SauceRecord& record) {
  return (record.data_type == 1 || record.data_type == 5) && (record.flags & 0x01) != 0;
}

std::uint16_t sauce_text_columns(const SauceRecord& record) {
  const bool text = record.data_type == 1 && record.file_type <= 2;
  return text ? record.tinfo[0] : 0;
}

std::optional<SauceTrailer> find_sauce_trailer(SauceBytes tail, std::uint64_t file_size) {
  if (tail.size() < kSauceRecordSize || file_size < kSauceRecordSize) return std::nullopt;
  const std::size_t record_at = tail.size() - kSauceRecordSize;
  const SauceBytes record_bytes = tail.subspan(record_at);
  if (!starts_with(record_bytes, "SAUCE00")) return std::nullopt;

  SauceTrailer trailer;
  trailer.info.record = decode_record(record_bytes);
  std::size_t start = record_at;  // within tail
  const std::size_t lines = trailer.info.record.comment_lines;
  // Two comment lines, for example, make a block of 5 + 2 * 64 = 133 bytes.
  const std::size_t block = kSauceCommentIdSize + lines * kSauceCommentLineSize;
  // Without the id at that exact place, start stays at the record and comments stays empty, though
  // comment_lines keeps its count.
  if (lines > 0 && record_at >= block && starts_with(tail.subspan(record_at - block), "COMNT")) {
    start = record_at - block;
    const SauceBytes text =
        tail.subspan(start + kSauceCommentIdSize, lines * kSauceCommentLineSize);
    for (std::size_t i = 0; i < lines; ++i) {
      trailer.info.comments.push_back(
          field<kSauceCommentLineSize>(text, i * kSauceCommentLineSize));
    }
  }
  if (start > 0 && tail[start - 1] == kCtrlZ) --start;
  // Turns an offset in tail into one in the file: with a 500-byte tail of a 10,000-byte file, no
  // comments and a Ctrl-Z at 371, the trailer starts at 10,000 - 129 = 9,871.
  trailer.start = file_size - (tail.size() - start);
  return trailer;
}

}  // namespace kib
