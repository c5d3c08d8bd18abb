// SPDX-License-Identifier: MIT
#include "pixels/psf_font.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "console/pc/cp437.h"

namespace kib {
namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf1Has512 = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02 | 0x04;
constexpr std::uint16_t kPsf1Separator = 0xFFFF;
constexpr std::uint16_t kPsf1SequenceStart = 0xFFFE;

constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Separator = 0xFF;
constexpr std::uint8_t kPsf2SequenceStart = 0xFE;

// The glyphs that a font's Unicode table names for single characters (sequences of
// combining characters are not looked at).
using CharacterGlyphs = std::map<char32_t, std::size_t>;

std::uint32_t little_endian32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

// A font is read no further than its header declares it, and never past this.
constexpr std::size_t kMostFontBytes = 4 * 1024 * 1024;
constexpr std::size_t kReadChunk = 16384;

// What a font's header declares of its size: the header with the glyph bitmaps, and the
// Unicode table after them, which ends after one separator for each glyph.
struct DeclaredSize {
  std::uint64_t fixed = 0;
  bool has_table = false;
  std::uint64_t glyph_count = 0;
  std::size_t unit = 1;  // the table's unit: 2 bytes in PSF1, 1 in PSF2
};

// Nothing when the bytes begin no PSF header: the parser then says what is wrong.
std::optional<DeclaredSize> declared_size(std::span<const std::uint8_t> head) {
  if (head.size() >= 4 && std::memcmp(head.data(), kPsf1Magic, 2) == 0) {
    const std::uint64_t count = (head[2] & kPsf1Has512) != 0 ? 512 : 256;
    return DeclaredSize{4 + count * head[3], (head[2] & kPsf1HasTable) != 0, count, 2};
  }
  if (head.size() >= 32 && std::memcmp(head.data(), kPsf2Magic, 4) == 0) {
    const std::uint64_t count = little_endian32(head, 16);
    return DeclaredSize{little_endian32(head, 8) + count * little_endian32(head, 20),
                        (little_endian32(head, 12) & kPsf2HasTable) != 0, count, 1};
  }
  return std::nullopt;
}

// A font file, gzipped or plain (told by the gzip signature, as gzread tells them), read no
// further than asked: a gzipped one is inflated straight into the bytes asked for, from the
// file's bytes as far as they are needed, so that the usual font (2 KB gzipped) takes one read
// and no buffer of output beside its bytes. A member that ends is followed by the next when
// its signature follows; anything else after it is not read, and neither is a stream cut short.
class FontFile {
 public:
  explicit FontFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~FontFile() {
    if (form_ == Form::kGzipped) inflateEnd(&stream_);
    if (fd_ >= 0) close(fd_);
  }
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  // Reads until `bytes` holds `size` bytes or the file ends; false when reading fails.
  bool read_up_to(std::vector<std::uint8_t>& bytes, std::size_t size) {
    if (form_ == Form::kUnknown && !choose_form()) return false;
    while (bytes.size() < size && !ended_) {
      const std::size_t had = bytes.size();
      bytes.resize(std::min(size, had + kReadChunk));
      const std::optional<std::size_t> got =
          form_ == Form::kGzipped ? inflate_into(bytes.data() + had, bytes.size() - had)
                                  : copy_into(bytes.data() + had, bytes.size() - had);
      if (!got) return false;
      bytes.resize(had + *got);
      ended_ = ended_ || *got == 0;
    }
    return true;
  }
  bool ended() const { return ended_; }

 private:
  enum class Form { kUnknown, kPlain, kGzipped };
  static constexpr std::uint8_t kGzipSignature[] = {0x1F, 0x8B};

  // Reads the file's next bytes after those not yet used; false when reading fails.
  bool read_more() {
    // Left unset: a small file's read touches one page of it.
    if (!input_) input_ = std::make_unique_for_overwrite<std::uint8_t[]>(kReadChunk);
    if (input_at_ > 0) {
      std::memmove(input_.get(), input_.get() + input_at_, input_end_ - input_at_);
      input_end_ -= input_at_;
      input_at_ = 0;
    }
    for (;;) {
      const ssize_t got = read(fd_, input_.get() + input_end_, kReadChunk - input_end_);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return false;
      input_end_ += static_cast<std::size_t>(got);
      file_ended_ = got == 0;
      return true;
    }
  }
  std::size_t unused() const { return input_end_ - input_at_; }
  bool starts_member() const {
    return unused() >= 2 && std::memcmp(input_.get() + input_at_, kGzipSignature, 2) == 0;
  }

  bool choose_form() {
    while (unused() < 2 && !file_ended_) {
      if (!read_more()) return false;
    }
    form_ = starts_member() ? Form::kGzipped : Form::kPlain;
    return form_ == Form::kPlain || inflateInit2(&stream_, 15 + 16) == Z_OK;
  }

  std::optional<std::size_t> copy_into(std::uint8_t* out, std::size_t room) {
    if (unused() == 0 && !file_ended_ && !read_more()) return std::nullopt;
    const std::size_t taken = std::min(room, unused());
    std::memcpy(out, input_.get() + input_at_, taken);
    input_at_ += taken;
    return taken;
  }

  // Inflates up to `room` bytes into `out`; 0 at the end of the data.
  std::optional<std::size_t> inflate_into(std::uint8_t* out, std::size_t room) {
    stream_.next_out = out;
    stream_.avail_out = static_cast<uInt>(room);
    while (stream_.avail_out > 0) {
      stream_.next_in = input_.get() + input_at_;
      stream_.avail_in = static_cast<uInt>(unused());
      const int status = inflate(&stream_, Z_NO_FLUSH);
      input_at_ = static_cast<std::size_t>(stream_.next_in - input_.get());
      if (status == Z_STREAM_END) {
        const std::optional<bool> next = next_member();
        if (!next) return std::nullopt;
        if (!*next) break;
        continue;
      }
      if (status != Z_OK && status != Z_BUF_ERROR) return std::nullopt;
      if (stream_.avail_out == 0 || unused() > 0) continue;
      if (file_ended_) break;  // cut short: what was inflated is all there is
      if (!read_more()) return std::nullopt;
    }
    return room - stream_.avail_out;
  }

  // After a member has ended: whether another one follows, made ready to inflate; nothing
  // when reading fails.
  std::optional<bool> next_member() {
    while (unused() < 2 && !file_ended_) {
      if (!read_more()) return std::nullopt;
    }
    if (!starts_member()) {
      file_ended_ = true;
      input_at_ = input_end_;
      return false;
    }
    if (inflateReset(&stream_) != Z_OK) return std::nullopt;
    return true;
  }

  int fd_;
  Form form_ = Form::kUnknown;
  z_stream stream_{};
  // The file's bytes read, kReadChunk of room: [input_at_, input_end_) not yet used.
  std::unique_ptr<std::uint8_t[]> input_;
  std::size_t input_at_ = 0;
  std::size_t input_end_ = 0;
  bool file_ended_ = false;
  bool ended_ = false;
};

// Counts the table's separators as its bytes arrive, to tell when it has ended.
class TableEnd {
 public:
  explicit TableEnd(const DeclaredSize& size)
      : size_(size), at_(static_cast<std::size_t>(size.fixed)) {}

  // Whether the bytes read so far hold a separator for each glyph.
  bool reached(std::span<const std::uint8_t> bytes) {
    for (; separators_ < size_.glyph_count && at_ + size_.unit <= bytes.size(); at_ += size_.unit) {
      const bool separator = size_.unit == 2 ? (bytes[at_] | bytes[at_ + 1] << 8) == kPsf1Separator
                                             : bytes[at_] == kPsf2Separator;
      if (separator) ++separators_;
    }
    return separators_ >= size_.glyph_count;
  }

 private:
  DeclaredSize size_;
  std::size_t at_;
  std::uint64_t separators_ = 0;
};

// The font's bytes as far as its header declares them: its glyphs, then, for glyphs chosen by
// the table, its table until it has ended; a font that would take more than kMostFontBytes is
// refused unread.
std::optional<std::vector<std::uint8_t>> read_declared(const std::string& path, GlyphOrder order,
                                                       std::string& error) {
  FontFile file(path);
  std::vector<std::uint8_t> bytes;
  error = "cannot be read";
  if (!file.opened() || !file.read_up_to(bytes, 32)) return std::nullopt;
  const std::optional<DeclaredSize> size = declared_size(bytes);
  if (!size) return bytes;
  error = "the font is larger than 4 MB";
  if (size->fixed > kMostFontBytes) return std::nullopt;
  error = "cannot be read";
  if (!file.read_up_to(bytes, static_cast<std::size_t>(size->fixed))) return std::nullopt;
  if (!size->has_table || order == GlyphOrder::kByCode) return bytes;
  TableEnd table(*size);
  while (!file.ended() && !table.reached(bytes)) {
    if (bytes.size() > kMostFontBytes) {
      error = "the font is larger than 4 MB";
      return std::nullopt;
    }
    if (!file.read_up_to(bytes, bytes.size() + kReadChunk)) return std::nullopt;
  }
  return bytes;
}

CharacterGlyphs psf1_table(std::span<const std::uint8_t> table, std::size_t glyph_count) {
  CharacterGlyphs glyphs;
  std::size_t glyph = 0;
  bool in_sequence = false;
  for (std::size_t at = 0; at + 1 < table.size() && glyph < glyph_count; at += 2) {
    const std::uint16_t unit = table[at] | table[at + 1] << 8;
    if (unit == kPsf1Separator) {
      ++glyph;
      in_sequence = false;
    } else if (unit == kPsf1SequenceStart) {
      in_sequence = true;
    } else if (!in_sequence) {
      glyphs.emplace(unit, glyph);
    }
  }
  return glyphs;
}

// Decodes one UTF-8 character at `at`, moving past it; U+FFFD for a malformed one.
char32_t next_utf8(std::span<const std::uint8_t> text, std::size_t& at) {
  const std::uint8_t lead = text[at++];
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  char32_t c = more == 3 ? lead & 0x07 : more == 2 ? lead & 0x0F : more == 1 ? lead & 0x1F : lead;
  if (lead >= 0x80 && more == 0) return 0xFFFD;
  for (; more > 0; --more) {
    if (at >= text.size() || (text[at] & 0xC0) != 0x80) return 0xFFFD;
    c = c << 6 | (text[at++] & 0x3F);
  }
  return c;
}

CharacterGlyphs psf2_table(std::span<const std::uint8_t> table, std::size_t glyph_count) {
  CharacterGlyphs glyphs;
  std::size_t glyph = 0;
  bool in_sequence = false;
  for (std::size_t at = 0; at < table.size() && glyph < glyph_count;) {
    if (table[at] == kPsf2Separator) {
      ++glyph;
      in_sequence = false;
      ++at;
    } else if (table[at] == kPsf2SequenceStart) {
      in_sequence = true;
      ++at;
    } else {
      const char32_t c = next_utf8(table, at);
      if (!in_sequence) glyphs.emplace(c, glyph);
    }
  }
  return glyphs;
}

// Picks each code's glyph from `bitmaps` (`height` bytes a glyph).
Font arrange(std::span<const std::uint8_t> bitmaps, std::size_t glyph_count, int height,
             const CharacterGlyphs& table, GlyphOrder order) {
  Font font;
  font.height = height;
  font.bytes.assign(std::size_t{256} * static_cast<std::size_t>(height), 0);
  for (int code = 0; code < 256; ++code) {
    std::size_t glyph = static_cast<std::size_t>(code);
    if (order == GlyphOrder::kByUnicodeTable) {
      const auto named = table.find(cp437_code_point(static_cast<std::uint8_t>(code)));
      if (named != table.end()) glyph = named->second;
    }
    if (glyph >= glyph_count) continue;  // a font of fewer glyphs leaves the code blank
    std::memcpy(font.glyph(static_cast<std::size_t>(code)), bitmaps.data() + glyph * height,
                static_cast<std::size_t>(height));
  }
  return font;
}

bool drawable_height(std::uint64_t height) {
  return height >= 1 && height <= kMostGlyphHeight;
}

constexpr const char* kNotDrawable = "glyphs are not 8 pixels wide and 1 to 32 high";

FontLoad refused(std::string why) {
  return {std::nullopt, std::move(why)};
}

FontLoad parse_psf1(std::span<const std::uint8_t> bytes, GlyphOrder order) {
  if (bytes.size() < 4) return refused("not a PSF font");
  const std::uint8_t mode = bytes[2];
  const std::size_t height = bytes[3];
  if (!drawable_height(height)) return refused(kNotDrawable);
  const std::size_t count = (mode & kPsf1Has512) != 0 ? 512 : 256;
  if (bytes.size() < 4 + count * height) return refused("the font file is cut short");
  const auto bitmaps = bytes.subspan(4, count * height);
  CharacterGlyphs table;
  if ((mode & kPsf1HasTable) != 0 && order == GlyphOrder::kByUnicodeTable) {
    table = psf1_table(bytes.subspan(4 + count * height), count);
  }
  return {arrange(bitmaps, count, static_cast<int>(height), table, order), {}};
}

FontLoad parse_psf2(std::span<const std::uint8_t> bytes, GlyphOrder order) {
  if (bytes.size() < 32) return refused("not a PSF font");
  const std::uint32_t header_size = little_endian32(bytes, 8);
  const std::uint32_t flags = little_endian32(bytes, 12);
  const std::uint64_t count = little_endian32(bytes, 16);
  const std::uint32_t glyph_size = little_endian32(bytes, 20);
  const std::uint32_t height = little_endian32(bytes, 24);
  const std::uint32_t width = little_endian32(bytes, 28);
  if (width != kGlyphWidth || !drawable_height(height) || glyph_size != height) {
    return refused(kNotDrawable);
  }
  if (header_size < 32 || count == 0 || header_size + count * glyph_size > bytes.size()) {
    return refused("the font file is cut short");
  }
  const auto bitmaps = bytes.subspan(header_size, count * glyph_size);
  CharacterGlyphs table;
  if ((flags & kPsf2HasTable) != 0 && order == GlyphOrder::kByUnicodeTable) {
    table = psf2_table(bytes.subspan(header_size + count * glyph_size), count);
  }
  return {arrange(bitmaps, count, static_cast<int>(height), table, order), {}};
}

}  // namespace

std::optional<Font> font_of(const ScreenFont& own) {
  if (!drawable_height(static_cast<std::uint64_t>(std::max(own.height, 0))) ||
      (own.glyph_count != 256 && own.glyph_count != 512)) {
    return std::nullopt;
  }
  Font font;
  font.height = own.height;
  font.glyph_count = own.glyph_count;
  font.bytes.assign(static_cast<std::size_t>(own.glyph_count) * own.height, 0);
  std::copy_n(own.bytes.begin(), std::min(own.bytes.size(), font.bytes.size()), font.bytes.begin());
  return font;
}

FontLoad parse_psf_font(std::span<const std::uint8_t> bytes, GlyphOrder order) {
  if (bytes.size() >= 2 && std::memcmp(bytes.data(), kPsf1Magic, 2) == 0) {
    return parse_psf1(bytes, order);
  }
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kPsf2Magic, 4) == 0) {
    return parse_psf2(bytes, order);
  }
  return refused("not a PSF1 or PSF2 font");
}

FontLoad load_psf_font(const std::string& path, GlyphOrder order) {
  std::string error;
  const auto bytes = read_declared(path, order, error);
  if (!bytes) return refused(error);
  return parse_psf_font(*bytes, order);
}

}  // namespace kib
