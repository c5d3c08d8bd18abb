// SPDX-License-Identifier: MIT
#include "console/archive/zip_directory.h"

#include <algorithm>
#include <span>

#include "console/archive/file_bytes.h"

namespace kib {
namespace {

// Finds a ZIP's central directory from the end of the file, indexes its records, and builds the
// tail that stands for a run of them. ZipDirectory::read locates the end record, works out from it
// where the directory starts and how many bytes precede the pack, then walks the records into a
// list sorted by local header. tail_for reads the chosen records again and closes them with a new
// end record. Neither keeps the descriptor, so the one given to tail_for must be open on the same
// unchanged file that read saw.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kRecordSignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kRecordFixedSize = 46;
constexpr std::size_t kMostCommentSize = 0xFFFF;
constexpr std::uint16_t kZip64Extra = 0x0001;

// Where the directory lies and how large it is, as the end records say.
struct DirectoryPlace {
  std::uint64_t offset = 0;  // as recorded: from the pack's own first byte
  std::uint64_t size = 0;
  std::uint64_t ends_at = 0;  // where the record after the directory begins in the file
};

// The last end record of the file, the ZIP64 one in its place when it is there.
std::optional<DirectoryPlace> find_directory(int fd, std::uint64_t file_size) {
  if (file_size < kEndSize) return std::nullopt;
  // An end record is 22 bytes plus a comment of at most 65,535, so it begins within the last
  // 65,557 bytes of the file.
  const std::uint64_t window = std::min<std::uint64_t>(file_size, kEndSize + kMostCommentSize);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(window));
  if (!read_at(fd, file_size - window, tail)) return std::nullopt;
  // Searches backwards from the last place where a whole end record fits. With a 22-byte window,
  // `at` starts at 1 and is 0 in the body; testing before the decrement ends the loop after offset
  // 0 has been tried.
  for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
    if (little_endian(tail, at, 4) != kEndSignature) continue;
    if (little_endian(tail, at + 4, 2) != 0 || little_endian(tail, at + 6, 2) != 0) {
      return std::nullopt;  // several volumes
    }
    const std::uint64_t end_at = file_size - window + at;
    DirectoryPlace place{little_endian(tail, at + 16, 4), little_endian(tail, at + 12, 4), end_at};
    std::uint8_t locator[kLocatorSize];
    // A ZIP64 locator sits in the 20 bytes just before the end record. Once one is found, a ZIP64
    // end record that does not check out rejects the file; the 32-bit fields are not used instead.
    if (end_at >= kLocatorSize && read_at(fd, end_at - kLocatorSize, locator) &&
        little_endian(locator, 0, 4) == kZip64LocatorSignature) {
      const std::uint64_t zip64_at = little_endian(locator, 8, 8);
      std::uint8_t zip64[kZip64EndSize];
      if (zip64_at + kZip64EndSize > end_at || !read_at(fd, zip64_at, zip64) ||
          little_endian(zip64, 0, 4) != kZip64EndSignature) {
        return std::nullopt;
      }
      // The directory now ends where the ZIP64 end record begins, so ends_at has to change along
      // with the offset and size.
      place = {little_endian(zip64, 48, 8), little_endian(zip64, 40, 8), zip64_at};
    }
    return place;
  }
  return std::nullopt;
}

// The sizes and the local header's offset that a directory record gives, each read from the
// record's ZIP64 extra field when its own field is full.
struct RecordPlaces {
  std::uint64_t compressed_size = 0;
  std::uint64_t local_header = 0;
};

// The record must hold at least its 46 fixed bytes. The extra field is walked only when the
// compressed size or the offset is full; a full field with no ZIP64 value to replace it gives
// nullopt.
std::optional<RecordPlaces> places_of(std::span<const std::uint8_t> record) {
  constexpr std::uint64_t kFull = 0xFFFFFFFF;
  const std::uint64_t uncompressed = little_endian(record, 24, 4);
  RecordPlaces places{little_endian(record, 20, 4), little_endian(record, 42, 4)};
  if (places.compressed_size != kFull && places.local_header != kFull) return places;
  const std::size_t name = little_endian(record, 28, 2);
  const std::size_t extra = little_endian(record, 30, 2);
  for (std::size_t at = kRecordFixedSize + name; at + 4 <= kRecordFixedSize + name + extra;) {
    const std::size_t field = little_endian(record, at + 2, 2);
    if (little_endian(record, at, 2) == kZip64Extra && at + 4 + field <= record.size()) {
      std::size_t next = at + 4;
      // The ZIP64 field stores values only for the full fields, packed in a fixed order. With the
      // uncompressed size and the offset full, its first 8 bytes are the size and the next 8 the
      // offset.
      const auto take = [&](std::uint64_t& value) {
        if (value != kFull) return true;
        if (next + 8 > at + 4 + field) return false;
        value = little_endian(record, next, 8);
        next += 8;
        return true;
      };
      // The uncompressed size is not wanted, but when full it comes first and has to be stepped
      // over to reach the others.
      std::uint64_t skipped = uncompressed;
      if (!take(skipped) || !take(places.compressed_size) || !take(places.local_header)) {
        return std::nullopt;
      }
      return places;
    }
    at += 4 + field;
  }
  return std::nullopt;
}

// Lowest byte first, dropping what lies above `width` bytes: 0x0102 in two bytes goes out as 02
// 01.
void put_little_endian(std::vector<std::uint8_t>& out, std::uint64_t value, int width) {
  for (int k = 0; k < width; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
}

}  // namespace

std::optional<ZipDirectory> ZipDirectory::read(int fd, std::uint64_t file_size) {
  const std::optional<DirectoryPlace> place = find_directory(fd, file_size);
  // The order of these tests keeps the unsigned subtractions from wrapping, and the size limit
  // bounds the buffer allocated below.
  if (!place || place->size > kMostDirectoryBytes || place->size > place->ends_at ||
      place->offset > place->ends_at - place->size) {
    return std::nullopt;
  }
  ZipDirectory directory;
  directory.file_size_ = file_size;
  const std::uint64_t start = place->ends_at - place->size;
  // The directory's real start less its recorded offset is the length of whatever precedes the
  // pack. A 300-byte directory ending at 6300 starts at 6000; if recorded at 5000, the prefix is
  // 1000.
  directory.prefix_ = start - place->offset;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(place->size));
  if (!read_at(fd, start, bytes)) return std::nullopt;
  for (std::size_t at = 0; at + kRecordFixedSize <= bytes.size();) {
    // Bytes that are not a whole record end the walk, and the records before them are kept.
    if (little_endian(bytes, at, 4) != kRecordSignature) break;
    const std::size_t size = kRecordFixedSize + little_endian(bytes, at + 28, 2) +
                             little_endian(bytes, at + 30, 2) + little_endian(bytes, at + 32, 2);
    if (at + size > bytes.size()) break;
    const auto places = places_of(std::span(bytes).subspan(at, size));
    if (!places) return std::nullopt;
    directory.records_.push_back(
        {places->local_header, start + at, static_cast<std::uint32_t>(size)});
    const auto method = static_cast<std::uint16_t>(little_endian(bytes, at + 10, 2));
    if (method == kLzmaMethod || method == kXzMethod) {
      // Unlike records_, this list holds file positions with the prefix already added, stays in
      // directory order and is not thinned of duplicates below.
      directory.sized_in_data_.push_back(
          {method, places->local_header + directory.prefix_, places->compressed_size});
    }
    at += size;
  }
  // The reader lists one entry for each local header, the first record naming it.
  std::stable_sort(
      directory.records_.begin(), directory.records_.end(),
      [](const Record& a, const Record& b) { return a.local_header < b.local_header; });
  // unique keeps the first of each equal run, and the stable sort left equal offsets in directory
  // order, so the earliest record wins.
  directory.records_.erase(std::unique(directory.records_.begin(), directory.records_.end(),
                                       [](const Record& a, const Record& b) {
                                         return a.local_header == b.local_header;
                                       }),
                           directory.records_.end());
  return directory;
}

std::optional<std::vector<std::uint8_t>> ZipDirectory::tail_for(int fd, std::size_t k,
                                                                std::size_t count) const {
  // The tail begins at file_size_, but its offset is recorded from the pack's first byte.
  // Recording it less the prefix lets a reader derive the same prefix again, so the copied
  // records' local header offsets still hold.
  const std::uint64_t directory_at = file_size_ - prefix_;
  // 0xFFFFFFFF in the four-byte offset would mean that the value is in a ZIP64 record, which this
  // tail does not have.
  if (k >= records_.size() || directory_at > 0xFFFFFFFE || file_size_ < prefix_) {
    return std::nullopt;
  }
  // Limits the run to the records left and to what the two-byte counts can hold. With 5 records, k
  // = 3 and count = 10 give end = 5.
  const std::size_t end = k + std::min<std::size_t>({count, records_.size() - k, 0xFFFF});
  std::vector<std::uint8_t> tail;
  for (std::size_t n = k; n < end; ++n) {
    const std::size_t at = tail.size();
    tail.resize(at + records_[n].size);
    if (!read_at(fd, records_[n].at, std::span(tail).subspan(at))) return std::nullopt;
  }
  const std::uint64_t records = end - k;
  // Taken before the end record is appended, since it must cover the directory records alone.
  const std::uint64_t size = tail.size();
  put_little_endian(tail, kEndSignature, 4);
  put_little_endian(tail, 0, 2);        // this volume
  put_little_endian(tail, 0, 2);        // the directory's volume
  put_little_endian(tail, records, 2);  // records on this volume
  put_little_endian(tail, records, 2);  // records in all
  put_little_endian(tail, size, 4);
  put_little_endian(tail, directory_at, 4);
  put_little_endian(tail, 0, 2);  // no comment
  return tail;
}

}  // namespace kib
