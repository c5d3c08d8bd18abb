// SPDX-License-Identifier: MIT
#include "console/archive/dictionary_size.h"

#include <fcntl.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "console/archive/file_bytes.h"

namespace kib {
namespace {

// Header bytes read at most: an xz index or a 7z header, packed and unpacked.
constexpr std::uint64_t kMostHeaderBytes = 16u * 1024 * 1024;
// Handed to liblzma as its memory limit: an index that needs more ends the decoding with an error,
// and the size then counts as unknown.
constexpr std::uint64_t kMostIndexMemory = 64u * 1024 * 1024;

// The dictionary an LZMA-family filter declares; 0 for any other filter.
std::uint64_t dictionary_of(const lzma_filter& filter) {
  if (filter.id != LZMA_FILTER_LZMA1 && filter.id != LZMA_FILTER_LZMA2) return 0;
  return filter.options != nullptr
             ? static_cast<const lzma_options_lzma*>(filter.options)->dict_size
             : 0;
}

// liblzma allocates the options with malloc when it is given no allocator, so they are released
// with free. The list ends at the first LZMA_VLI_UNKNOWN.
void free_filters(lzma_filter* filters) {
  for (int k = 0; k < LZMA_FILTERS_MAX && filters[k].id != LZMA_VLI_UNKNOWN; ++k) {
    std::free(filters[k].options);
    filters[k].options = nullptr;
  }
}

// The index of the xz stream (or streams) of `file_size` bytes at `base` in the file, read
// backwards from its end as liblzma asks for the bytes.
lzma_index* read_xz_index(int fd, std::uint64_t base, std::uint64_t file_size) {
  lzma_stream stream = LZMA_STREAM_INIT;
  lzma_index* index = nullptr;
  if (lzma_file_info_decoder(&stream, &index, kMostIndexMemory, file_size) != LZMA_OK) {
    return nullptr;
  }
  std::vector<std::uint8_t> buffer(64 * 1024);
  // `at` counts from `base`, not from the start of the file, because liblzma is told only of the
  // `file_size` bytes and names its seek positions within them.
  std::uint64_t at = 0;
  std::uint64_t read_total = 0;
  lzma_ret result = LZMA_OK;
  while (result == LZMA_OK || result == LZMA_SEEK_NEEDED) {
    if (result == LZMA_SEEK_NEEDED) {
      at = stream.seek_pos;
      // What is left in the buffer belongs to the old position; dropping it forces a read at the
      // new one.
      stream.avail_in = 0;
    }
    if (stream.avail_in == 0) {
      const std::size_t want = static_cast<std::size_t>(
          std::min<std::uint64_t>(buffer.size(), file_size - std::min(at, file_size)));
      // Breaking out leaves `result` at LZMA_OK or LZMA_SEEK_NEEDED, which the test after the loop
      // treats as failure. The total is checked before each read, so it can pass the limit by one
      // buffer at most.
      if (want == 0 || read_total > kMostHeaderBytes ||
          !read_at(fd, base + at, {buffer.data(), want})) {
        break;
      }
      read_total += want;
      at += want;
      stream.next_in = buffer.data();
      stream.avail_in = want;
    }
    result = lzma_code(&stream, LZMA_RUN);
  }
  lzma_end(&stream);
  if (result != LZMA_STREAM_END) {
    if (index != nullptr) lzma_index_end(index, nullptr);
    return nullptr;
  }
  return index;
}

// The dictionary the block header at `at` declares; nothing when it cannot be read.
std::optional<std::uint64_t> xz_block_dictionary(int fd, std::uint64_t at, lzma_check check) {
  std::array<std::uint8_t, LZMA_BLOCK_HEADER_SIZE_MAX> header{};
  // The first byte gives the header's length as (byte + 1) * 4, so 2 means 12 bytes and 255 means
  // 1024, which just fits the array. Zero marks an index there instead of a block.
  if (!read_at(fd, at, {header.data(), 1}) || header[0] == 0) return std::nullopt;
  std::array<lzma_filter, LZMA_FILTERS_MAX + 1> filters{};
  lzma_block block{};
  block.version = 1;
  block.check = check;
  block.filters = filters.data();
  block.header_size = lzma_block_header_size_decode(header[0]);
  if (!read_at(fd, at, {header.data(), block.header_size}) ||
      lzma_block_header_decode(&block, nullptr, header.data()) != LZMA_OK) {
    return std::nullopt;
  }
  std::uint64_t largest = 0;
  for (int k = 0; k < LZMA_FILTERS_MAX && filters[k].id != LZMA_VLI_UNKNOWN; ++k) {
    largest = std::max(largest, dictionary_of(filters[k]));
  }
  free_filters(filters.data());
  return largest;
}

// The largest dictionary among the blocks of the xz stream of `size` bytes at `base`.
std::optional<std::uint64_t> xz_range_dictionary_size(int fd, std::uint64_t base,
                                                      std::uint64_t size) {
  lzma_index* index = read_xz_index(fd, base, size);
  if (index == nullptr) return std::nullopt;
  // Starts at 0, so a stream without blocks has a known size of 0. One unreadable block makes the
  // whole answer unknown, since its dictionary could be the largest.
  std::optional<std::uint64_t> largest = 0;
  lzma_index_iter iter;
  lzma_index_iter_init(&iter, index);
  while (!lzma_index_iter_next(&iter, LZMA_INDEX_ITER_BLOCK)) {
    const lzma_check check =
        iter.stream.flags != nullptr ? iter.stream.flags->check : LZMA_CHECK_NONE;
    const auto block = xz_block_dictionary(fd, base + iter.block.compressed_file_offset, check);
    if (!block) {
      largest.reset();
      break;
    }
    largest = std::max(*largest, *block);
  }
  lzma_index_end(index, nullptr);
  return largest;
}

// A reader of a 7z header's numbers and bytes; every read past the end fails it.
class HeaderBytes {
 public:
  // Only a view is kept, and the spans from take() point into the same bytes, so the header must
  // outlive this reader and each Coder filled from it.
  explicit HeaderBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool failed() const { return failed_; }
  std::uint8_t byte() {
    if (at_ >= bytes_.size()) {
      failed_ = true;
      return 0;
    }
    return bytes_[at_++];
  }
  // 7z's numbers: the first byte's leading one bits count the bytes that follow.
  std::uint64_t number() {
    // In 0x81 0x23 one leading bit is set, so one byte follows and gives the low part, 0x23; the
    // bits after the zero bit, here 1, go above it: 0x123. After a first byte of 0xFF come eight
    // whole bytes.
    const std::uint8_t first = byte();
    std::uint64_t value = 0;
    std::uint8_t mask = 0x80;
    for (int k = 0; k < 8; ++k, mask >>= 1) {
      if ((first & mask) == 0) {
        return value | static_cast<std::uint64_t>(first & (mask - 1)) << (8 * k);
      }
      value |= static_cast<std::uint64_t>(byte()) << (8 * k);
    }
    return value;
  }
  std::span<const std::uint8_t> take(std::uint64_t count) {
    // A refused read leaves the position where it was and gives an empty span.
    if (count > bytes_.size() - std::min(at_, bytes_.size())) {
      failed_ = true;
      return {};
    }
    const auto taken = bytes_.subspan(at_, static_cast<std::size_t>(count));
    at_ += static_cast<std::size_t>(count);
    return taken;
  }
  // How many of `count` items a "defined" vector marks: all, or those of its bits set.
  std::uint64_t defined(std::uint64_t count) {
    // A nonzero first byte says that all are defined, and no bits follow it. Otherwise there is
    // one bit for each item, rounded up to whole bytes, so 10 items take 2. The result is capped
    // at `count` because padding bits might be set too.
    if (byte() != 0) return count;
    std::uint64_t set = 0;
    for (const std::uint8_t bits : take((count + 7) / 8)) set += std::popcount(bits);
    return std::min(set, count);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool failed_ = false;
};

namespace id7z {
constexpr std::uint8_t kEnd = 0x00;
constexpr std::uint8_t kHeader = 0x01;
constexpr std::uint8_t kAdditionalStreamsInfo = 0x03;
constexpr std::uint8_t kMainStreamsInfo = 0x04;
constexpr std::uint8_t kPackInfo = 0x06;
constexpr std::uint8_t kUnpackInfo = 0x07;
constexpr std::uint8_t kSize = 0x09;
constexpr std::uint8_t kCrc = 0x0A;
constexpr std::uint8_t kFolder = 0x0B;
constexpr std::uint8_t kCodersUnpackSize = 0x0C;
constexpr std::uint8_t kEncodedHeader = 0x17;
constexpr std::uint8_t kArchiveProperties = 0x02;
}  // namespace id7z

// Coder ids vary in length, so is_coder compares the lengths along with the bytes.
constexpr std::array<std::uint8_t, 3> kCoderLzma = {0x03, 0x01, 0x01};
constexpr std::array<std::uint8_t, 1> kCoderLzma2 = {0x21};
constexpr std::array<std::uint8_t, 3> kCoderPpmd = {0x03, 0x04, 0x01};

struct Coder {
  std::span<const std::uint8_t> id;
  std::span<const std::uint8_t> properties;
};

bool is_coder(const Coder& coder, std::span<const std::uint8_t> id) {
  return std::equal(coder.id.begin(), coder.id.end(), id.begin(), id.end());
}

// The dictionary an LZMA or LZMA2 coder declares, or a PPMd coder's model size.
std::uint64_t dictionary_of(const Coder& coder) {
  const auto props = coder.properties;
  if (is_coder(coder, kCoderLzma) && props.size() >= 5) {
    // The first property byte holds the literal and position settings; the dictionary's size is in
    // the four after it, so 00 00 00 01 means 16 MiB.
    return little_endian(props, 1, 4);
  }
  if (is_coder(coder, kCoderLzma2) && !props.empty()) {
    // The sizes are 2 or 3 times a power of two: 24 gives 2 << 23, or 16 MiB, and 25 gives 3 <<
    // 23, or 24 MiB. 40 stands for one byte less than 4 GiB, and larger values are not valid.
    const unsigned bits = props[0] & 0x3F;
    if (bits > 40) return 0;
    return bits == 40 ? 0xFFFFFFFFu : (std::uint64_t{2} | (bits & 1)) << (bits / 2 + 11);
  }
  if (is_coder(coder, kCoderPpmd) && props.size() >= 5) {
    return little_endian(props, 1, 4);
  }
  return 0;
}

struct Folder {
  std::vector<Coder> coders;
  std::uint64_t unpack_size = 0;  // of its last coder's output, the folder's own
};

// What a header's streams info says of its packed streams and folders.
struct StreamsInfo {
  // Counted from the end of the 32-byte start header, so 32 is added to get a place in the file.
  std::uint64_t pack_position = 0;
  std::vector<std::uint64_t> pack_sizes;
  std::vector<Folder> folders;
};

// Reads one folder's coders and then steps over how they are joined, because the next folder
// starts right after. `outputs` goes back to the caller, which needs it to know how many unpacked
// sizes belong to this folder.
bool read_folder(HeaderBytes& in, Folder& folder, std::uint64_t& outputs) {
  const std::uint64_t coders = in.number();
  if (coders == 0 || coders > 64) return false;
  std::uint64_t inputs = 0;
  outputs = 0;
  for (std::uint64_t k = 0; k < coders && !in.failed(); ++k) {
    const std::uint8_t flags = in.byte();
    if ((flags & 0x80) != 0) return false;  // alternative methods: never written
    Coder coder;
    // The low four bits are the length of the id; 0x10 says that counts of inputs and outputs
    // follow, and 0x20 that properties do. A coder without 0x10 has one of each.
    coder.id = in.take(flags & 0x0F);
    const bool complex = (flags & 0x10) != 0;
    inputs += complex ? in.number() : 1;
    outputs += complex ? in.number() : 1;
    if ((flags & 0x20) != 0) coder.properties = in.take(in.number());
    folder.coders.push_back(coder);
  }
  if (outputs == 0 || outputs > 64 || inputs > 64) return false;
  for (std::uint64_t k = 0; k + 1 < outputs; ++k) {
    in.number();
    in.number();
  }
  const std::uint64_t packed = inputs - (outputs - 1);
  if (packed > 1) {
    for (std::uint64_t k = 0; k < packed; ++k) in.number();
  }
  return !in.failed();
}

bool read_unpack_info(HeaderBytes& in, StreamsInfo& info) {
  if (in.byte() != id7z::kFolder) return false;
  const std::uint64_t count = in.number();
  if (count > 1'000'000 || in.byte() != 0) return false;  // folders kept elsewhere: never written
  // All the folders come first and all their sizes after them, so the output counts are held until
  // the sizes are reached.
  std::vector<std::uint64_t> outputs(static_cast<std::size_t>(count));
  info.folders.resize(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < info.folders.size(); ++k) {
    if (!read_folder(in, info.folders[k], outputs[k])) return false;
  }
  if (in.byte() != id7z::kCodersUnpackSize) return false;
  for (std::size_t k = 0; k < info.folders.size(); ++k) {
    // Each size overwrites the one before, so the folder keeps the last; unpack_header uses it
    // only for a folder with a single coder.
    for (std::uint64_t out = 0; out < outputs[k]; ++out) info.folders[k].unpack_size = in.number();
  }
  return !in.failed();
}

// Reads the streams info up to its folders' sizes, which is all that is looked at.
bool read_streams_info(HeaderBytes& in, StreamsInfo& info) {
  // A read past the end gives 0, which is also kEnd. failed() is tested before the body runs, so a
  // header cut short is not taken for a finished one.
  for (std::uint8_t id = in.byte(); !in.failed(); id = in.byte()) {
    if (id == id7z::kEnd) return true;
    if (id == id7z::kPackInfo) {
      info.pack_position = in.number();
      const std::uint64_t count = in.number();
      if (count > 1'000'000) return false;
      for (std::uint8_t part = in.byte(); part != id7z::kEnd && !in.failed(); part = in.byte()) {
        if (part == id7z::kSize) {
          for (std::uint64_t k = 0; k < count; ++k) info.pack_sizes.push_back(in.number());
        } else if (part == id7z::kCrc) {
          in.take(4 * in.defined(count));
        } else {
          return false;
        }
      }
    } else if (id == id7z::kUnpackInfo) {
      return read_unpack_info(in, info);
    } else {
      return false;
    }
  }
  return false;
}

std::uint64_t largest_dictionary(const StreamsInfo& info) {
  std::uint64_t largest = 0;
  for (const Folder& folder : info.folders) {
    for (const Coder& coder : folder.coders) largest = std::max(largest, dictionary_of(coder));
  }
  return largest;
}

// Unpacks a header packed as one LZMA or LZMA2 stream; nothing for any other packing.
std::optional<std::vector<std::uint8_t>> unpack_header(int fd, const StreamsInfo& info) {
  // Both sizes come from the file and are checked here, before the two buffers are allocated from
  // them.
  if (info.folders.size() != 1 || info.folders[0].coders.size() != 1 ||
      info.pack_sizes.size() != 1 || info.pack_sizes[0] > kMostHeaderBytes ||
      info.folders[0].unpack_size > kMostHeaderBytes) {
    return std::nullopt;
  }
  const Coder& coder = info.folders[0].coders[0];
  lzma_filter filters[2] = {{LZMA_VLI_UNKNOWN, nullptr}, {LZMA_VLI_UNKNOWN, nullptr}};
  filters[0].id = is_coder(coder, kCoderLzma) ? LZMA_FILTER_LZMA1 : LZMA_FILTER_LZMA2;
  if ((!is_coder(coder, kCoderLzma) && !is_coder(coder, kCoderLzma2)) ||
      lzma_properties_decode(&filters[0], nullptr, coder.properties.data(),
                             coder.properties.size()) != LZMA_OK) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(info.pack_sizes[0]));
  std::vector<std::uint8_t> unpacked(static_cast<std::size_t>(info.folders[0].unpack_size));
  lzma_stream stream = LZMA_STREAM_INIT;
  bool whole =
      read_at(fd, 32 + info.pack_position, packed) && lzma_raw_decoder(&stream, filters) == LZMA_OK;
  // The options are needed only until the decoder is set up, so they are freed whether or not that
  // worked.
  std::free(filters[0].options);
  if (whole) {
    stream.next_in = packed.data();
    stream.avail_in = packed.size();
    stream.next_out = unpacked.data();
    stream.avail_out = unpacked.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    // Raw LZMA1 data may carry no end marker, so a full output buffer counts as success with
    // LZMA_OK too.
    whole = (result == LZMA_OK || result == LZMA_STREAM_END) && stream.avail_out == 0;
  }
  lzma_end(&stream);
  if (!whole) return std::nullopt;
  return unpacked;
}

// The main streams info of an unpacked header: its folders; the archive properties and the
// additional streams before it are stepped over or refused.
std::optional<StreamsInfo> main_streams_of(std::span<const std::uint8_t> header) {
  HeaderBytes in(header);
  if (in.byte() != id7z::kHeader) return std::nullopt;
  std::uint8_t id = in.byte();
  // Neither section is parsed, so where the main streams would begin after one is not known and
  // the header gives no answer.
  if (id == id7z::kArchiveProperties || id == id7z::kAdditionalStreamsInfo) return std::nullopt;
  StreamsInfo info;
  if (id != id7z::kMainStreamsInfo) return info;  // no streams: nothing is decompressed
  if (!read_streams_info(in, info)) return std::nullopt;
  return info;
}

}  // namespace

std::optional<std::uint64_t> xz_dictionary_size(int fd, std::uint64_t file_size) {
  return xz_range_dictionary_size(fd, 0, file_size);
}

// Takes the largest over the listed entries and gives up at the first whose dictionary cannot be
// read; an empty list gives 0.
std::optional<std::uint64_t> zip_dictionary_size(int fd, const ZipDirectory& directory) {
  constexpr std::uint32_t kLocalSignature = 0x04034b50;
  std::uint64_t largest = 0;
  for (const ZipDirectory::SizedInData& entry : directory.sized_in_data()) {
    std::array<std::uint8_t, 30> local{};
    if (!read_at(fd, entry.local_header, local) || little_endian(local, 0, 4) != kLocalSignature) {
      return std::nullopt;
    }
    // The data follows the name and the extra field, whose lengths are at 26 and 28: a local
    // header at 1000 with a name of 8 bytes and an extra field of 20 puts it at 1058.
    const std::uint64_t data = entry.local_header + local.size() + little_endian(local, 26, 2) +
                               little_endian(local, 28, 2);
    std::optional<std::uint64_t> dictionary;
    if (entry.method == ZipDirectory::kLzmaMethod) {
      // A version, the properties' size, then LZMA's five bytes of properties.
      std::array<std::uint8_t, 9> head{};
      if (read_at(fd, data, head)) {
        // Offset 5 skips the version (2 bytes), the properties' size (2) and the first byte of the
        // properties.
        dictionary = little_endian(head, 5, 4);
      }
    } else {
      // Any other method in the list is read as xz, whose index stands at the end of the data, so
      // the compressed size has to be right for it to be found.
      dictionary = xz_range_dictionary_size(fd, data, entry.compressed_size);
    }
    if (!dictionary) return std::nullopt;
    largest = std::max(largest, *dictionary);
  }
  return largest;
}

std::optional<std::uint64_t> seven_zip_dictionary_size(int fd, std::uint64_t file_size) {
  std::array<std::uint8_t, 32> start{};
  if (!read_at(fd, 0, start)) return std::nullopt;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  for (int k = 0; k < 8; ++k) offset |= std::uint64_t{start[12 + k]} << (8 * k);
  for (int k = 0; k < 8; ++k) size |= std::uint64_t{start[20 + k]} << (8 * k);
  if (size == 0) return 0;  // an empty pack
  // `offset` is compared on its own first so that the sum cannot wrap round. With an offset of
  // 1000 and a size of 50 the file must have at least 1082 bytes.
  if (size > kMostHeaderBytes || offset > file_size || 32 + offset + size > file_size) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> header(static_cast<std::size_t>(size));
  if (!read_at(fd, 32 + offset, header)) return std::nullopt;
  if (header[0] != id7z::kEncodedHeader) {
    const auto main = main_streams_of(header);
    return main ? std::optional(largest_dictionary(*main)) : std::nullopt;
  }
  HeaderBytes in(std::span<const std::uint8_t>(header).subspan(1));
  StreamsInfo packing;
  if (!read_streams_info(in, packing)) return std::nullopt;
  const std::uint64_t own = largest_dictionary(packing);
  // Returning here keeps unpack_header from asking liblzma for a dictionary this large; the answer
  // is already over the limit.
  if (own > kMostDictionaryBytes) return own;
  const auto unpacked = unpack_header(fd, packing);
  if (!unpacked) return own;  // packed some other way: only its own coders are known
  const auto main = main_streams_of(*unpacked);
  // An unpacked header that cannot be followed still gives `own`, where a plain one gives nothing.
  // The coders' spans point into `unpacked`, which must live until the largest is taken.
  return main ? std::optional(std::max(own, largest_dictionary(*main))) : own;
}

namespace {

constexpr std::uint8_t kXzMagic[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr std::uint8_t kSevenZipMagic[] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr std::uint8_t kZstdMagic[] = {0x28, 0xB5, 0x2F, 0xFD};

// The window of a zstd frame, from its header: the window descriptor's, or for a frame in one
// segment its content size.
std::optional<std::uint64_t> zstd_window_size(int fd) {
  // The magic and the descriptor, then a window descriptor of 1 byte, or a dictionary id of
  // up to 4 bytes and a content size of up to 8.
  std::array<std::uint8_t, 4 + 1 + 4 + 8> header{};
  if (!read_at(fd, 0, {header.data(), 5})) return std::nullopt;
  const std::uint8_t descriptor = header[4];
  const bool single_segment = (descriptor & 0x20) != 0;
  if (!single_segment) {
    if (!read_at(fd, 5, {header.data() + 5, 1})) return std::nullopt;
    // The upper five bits are an exponent and the lower three count eighths to add: 0x51 gives 1
    // << 20 and one eighth, so 1 MiB + 128 KiB.
    const std::uint64_t base = std::uint64_t{1} << (10 + (header[5] >> 3));
    return base + base / 8 * (header[5] & 0x07);
  }
  constexpr std::size_t kDictionaryIdBytes[] = {0, 1, 2, 4};
  constexpr std::size_t kContentSizeBytes[] = {1, 2, 4, 8};
  const std::size_t at = 5 + kDictionaryIdBytes[descriptor & 0x03];
  const std::size_t bytes = kContentSizeBytes[descriptor >> 6];
  if (!read_at(fd, at, {header.data() + at, bytes})) return std::nullopt;
  const std::uint64_t size = little_endian(header, at, static_cast<int>(bytes));
  // A two-byte content size is stored less 256, so a stored 0 means 256 bytes.
  return bytes == 2 ? size + 256 : size;
}

}  // namespace

// Chooses the format by the first bytes alone, not by the file's name. A file shorter than six
// bytes, or of a format not tested for here, gives nothing.
std::optional<std::uint64_t> declared_dictionary_size(int fd, std::uint64_t file_size) {
  std::array<std::uint8_t, 6> head{};
  if (!read_at(fd, 0, head)) return std::nullopt;
  if (std::equal(head.begin(), head.end(), kXzMagic)) return xz_dictionary_size(fd, file_size);
  if (std::equal(head.begin(), head.end(), kSevenZipMagic)) {
    return seven_zip_dictionary_size(fd, file_size);
  }
  if (std::equal(std::begin(kZstdMagic), std::end(kZstdMagic), head.begin())) {
    return zstd_window_size(fd);
  }
  if (head[0] == 'P' && head[1] == 'K') {
    const std::optional<ZipDirectory> directory = ZipDirectory::read(fd, file_size);
    if (directory) return zip_dictionary_size(fd, *directory);
  }
  return std::nullopt;
}

std::uint64_t declared_dictionary_size(const std::string& path) {
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer; the check below then lets only
  // regular files be read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 0;
  struct stat st {};
  std::optional<std::uint64_t> size;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    size = declared_dictionary_size(fd, static_cast<std::uint64_t>(st.st_size));
  }
  ::close(fd);
  // 0 stands both for no dictionary and for one that could not be found out; callers that must
  // tell these apart need the overload that takes a descriptor.
  return size.value_or(0);
}

}  // namespace kib
