// SPDX-License-Identifier: MIT
#include "console/translate/translating_files.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "formats/art_format.h"
#include "formats/code_readers.h"

namespace kib {
namespace {

// The file's bytes are read from the inner service this many at a time: the ANSI text of one
// chunk is at most a few hundred times as long (an Avatar repeat of 255 from three bytes).
constexpr std::uint16_t kChunk = 4096;
// Enough of a file's first bytes for every signature (format_of_open_file's promise).
constexpr std::size_t kSignatureBytes = 16;

bool is_translated(ArtFormat format) {
  return format == ArtFormat::kPcBoard || format == ArtFormat::kAvatar;
}

}  // namespace

std::optional<SauceValues> sauce_values_of(const SauceInfo* sauce) {
  if (sauce == nullptr) return std::nullopt;
  const SauceRecord& record = sauce->record;
  return SauceValues{record.data_type, record.file_type, record.tinfo[0], record.flags};
}

ArtFormat format_of_open_file(const DosFiles& files, std::uint16_t handle,
                              std::span<const std::uint8_t> start) {
  return recognise_format(start, files.name_of(handle), sauce_values_of(files.sauce_of(handle)));
}

// One file's ANSI text, made a chunk at a time: the chunk's text, how far the reads have
// taken it, and whether the file has ended (and how).
class TranslatingFiles::Translation {
 public:
  // Takes `first` as the file's first bytes; `format` says how they are read.
  Translation(ArtFormat format, std::span<const std::uint8_t> first) {
    if (format == ArtFormat::kPcBoard) reader_.emplace<PcboardReader>();
    if (format == ArtFormat::kAvatar) reader_.emplace<AvatarReader>();
    ansi_.reserve(2 * kChunk);
    feed(first);
  }

  // The text of the chunk not read yet.
  std::span<const std::uint8_t> rest() const {
    return {ansi_.data() + next_, ansi_.size() - next_};
  }
  // The one-byte reads took the text offered to them up to `stopped`.
  void resume_at(const std::uint8_t* stopped) {
    next_ = static_cast<std::size_t>(stopped - ansi_.data());
  }
  // Copies what is ready, as much as `count` leaves room for, after the `got` bytes there.
  void take(std::uint8_t* buffer, std::uint16_t count, std::uint16_t& got) {
    const std::size_t take = std::min<std::size_t>(count - got, ansi_.size() - next_);
    std::copy_n(ansi_.data() + next_, take, buffer + got);
    next_ += take;
    got = static_cast<std::uint16_t>(got + take);
  }

  // Makes the next chunk's text from `inner`'s file `handle`, the text before it being all
  // read: false when the file has no more, and then what its last read said.
  bool refill(DosFiles& inner, std::uint16_t handle, DosError& error) {
    ansi_.clear();
    next_ = 0;
    while (ansi_.empty() && !ended_) {
      std::array<std::uint8_t, kChunk> raw;
      std::uint16_t got = 0;
      const DosError read_error = inner.read(handle, raw.data(), kChunk, got);
      feed({raw.data(), got});
      if (got == 0 || read_error != dos_error::kNone) end(read_error);
    }
    error = failure_;
    return !ansi_.empty();
  }

  // The file's first bytes, for its signature, as many as one read of `inner` gives, and at
  // least kSignatureBytes unless the file is shorter. A failing read ends them there.
  static std::vector<std::uint8_t> first_bytes(DosFiles& inner, std::uint16_t handle,
                                               DosError& error) {
    std::vector<std::uint8_t> bytes;
    error = dos_error::kNone;
    while (bytes.size() < kSignatureBytes && error == dos_error::kNone) {
      const std::size_t had = bytes.size();
      bytes.resize(had + kChunk);
      std::uint16_t got = 0;
      error = inner.read(handle, bytes.data() + had, kChunk, got);
      bytes.resize(had + got);
      if (got == 0) break;
    }
    return bytes;
  }

  // The file ended with its first bytes, and `error` was how.
  void end_early(DosError error) { end(error); }

 private:
  void feed(std::span<const std::uint8_t> bytes) {
    if (auto* pcboard = std::get_if<PcboardReader>(&reader_)) {
      pcboard->feed(bytes, ansi_);
    } else if (auto* avatar = std::get_if<AvatarReader>(&reader_)) {
      avatar->feed(bytes, ansi_);
    } else {
      ansi_.insert(ansi_.end(), bytes.begin(), bytes.end());
    }
  }
  void end(DosError error) {
    if (ended_) return;
    if (auto* pcboard = std::get_if<PcboardReader>(&reader_)) pcboard->finish(ansi_);
    if (auto* avatar = std::get_if<AvatarReader>(&reader_)) avatar->finish(ansi_);
    ended_ = true;
    failure_ = error;
  }

  // None: the bytes are served as they are (a signature overruled the name or record).
  std::variant<std::monostate, PcboardReader, AvatarReader> reader_;
  std::vector<std::uint8_t> ansi_;
  std::size_t next_ = 0;
  bool ended_ = false;
  DosError failure_ = dos_error::kNone;
};

struct TranslatingFiles::OpenFile {
  std::unique_ptr<Translation> translation;  // null: passed through
  // Where the inner service's read-ahead, offered again as this one's, began.
  const std::uint8_t* mirrored = nullptr;
};

TranslatingFiles::TranslatingFiles(DosFiles& inner) : inner_(inner) {}

TranslatingFiles::TranslatingFiles(std::unique_ptr<DosFiles> inner)
    : owned_(std::move(inner)), inner_(*owned_) {}

TranslatingFiles::~TranslatingFiles() = default;

DosError TranslatingFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  std::uint16_t opened = 0;
  if (const DosError error = inner_.open(name, access, opened); error != dos_error::kNone) {
    return error;
  }
  handle = opened;
  OpenFile& file = files_[opened];
  file = OpenFile{translation_for(opened), nullptr};
  if (file.translation) {
    if (const std::span<const std::uint8_t> rest = file.translation->rest(); !rest.empty()) {
      offer_read_ahead(opened, rest.data(), rest.data() + rest.size());
    }
  } else {
    mirror_inner_read_ahead(file, opened);
  }
  return dos_error::kNone;
}

// A signature decides before the record and the name, but it only ever names a format that is
// passed through: the first bytes are read only when the record or the name asks for a
// translation.
std::unique_ptr<TranslatingFiles::Translation> TranslatingFiles::translation_for(
    std::uint16_t handle) {
  if (!is_translated(format_of_open_file(inner_, handle, {}))) return nullptr;
  DosError error = dos_error::kNone;
  const std::vector<std::uint8_t> first = Translation::first_bytes(inner_, handle, error);
  auto translation =
      std::make_unique<Translation>(format_of_open_file(inner_, handle, first), first);
  if (error != dos_error::kNone || first.size() < kSignatureBytes) translation->end_early(error);
  return translation;
}

const SauceInfo* TranslatingFiles::sauce_of(std::uint16_t handle) const {
  return inner_.sauce_of(handle);
}

std::string_view TranslatingFiles::name_of(std::uint16_t handle) const {
  return inner_.name_of(handle);
}

// A translated file is text; any other's reads are the inner service's.
void TranslatingFiles::read_past_text_end(std::uint16_t handle) {
  const auto open = files_.find(handle);
  if (open == files_.end() || open->second.translation) return;
  settle_inner_read_ahead(open->second, handle);
  inner_.read_past_text_end(handle);
  mirror_inner_read_ahead(open->second, handle);
}

DosError TranslatingFiles::close(std::uint16_t handle) {
  reclaim_read_ahead(handle);
  files_.erase(handle);
  return inner_.close(handle);
}

DosError TranslatingFiles::read_uncached(std::uint16_t handle, std::uint8_t* buffer,
                                         std::uint16_t count, std::uint16_t& got) {
  got = 0;
  count_uncached_read();
  const auto open = files_.find(handle);
  if (open == files_.end()) return dos_error::kInvalidHandle;
  OpenFile& file = open->second;
  return file.translation ? read_translated(file, handle, buffer, count, got)
                          : read_passed_through(file, handle, buffer, count, got);
}

// The inner service reads, and its read-ahead is this one's: the one-byte reads taken from it
// here are handed back to it first.
DosError TranslatingFiles::read_passed_through(OpenFile& file, std::uint16_t handle,
                                               std::uint8_t* buffer, std::uint16_t count,
                                               std::uint16_t& got) {
  settle_inner_read_ahead(file, handle);
  const DosError error = inner_.read(handle, buffer, count, got);
  mirror_inner_read_ahead(file, handle);
  return error;
}

DosError TranslatingFiles::read_translated(OpenFile& file, std::uint16_t handle,
                                           std::uint8_t* buffer, std::uint16_t count,
                                           std::uint16_t& got) {
  Translation& translation = *file.translation;
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) translation.resume_at(stopped);
  DosError error = dos_error::kNone;
  while (got < count) {
    if (translation.rest().empty() && !translation.refill(inner_, handle, error)) break;
    translation.take(buffer, count, got);
  }
  if (const std::span<const std::uint8_t> rest = translation.rest(); !rest.empty()) {
    offer_read_ahead(handle, rest.data(), rest.data() + rest.size());
  }
  return got > 0 ? dos_error::kNone : error;
}

void TranslatingFiles::mirror_inner_read_ahead(OpenFile& file, std::uint16_t handle) {
  const std::span<const std::uint8_t> ahead = inner_.read_ahead_span(handle);
  file.mirrored = ahead.empty() ? nullptr : ahead.data();
  if (!ahead.empty()) offer_read_ahead(handle, ahead.data(), ahead.data() + ahead.size());
}

// Only the read-ahead that was mirrored is advanced, and never past its end.
void TranslatingFiles::settle_inner_read_ahead(OpenFile& file, std::uint16_t handle) {
  const std::uint8_t* stopped = reclaim_read_ahead(handle);
  const std::span<const std::uint8_t> ahead = inner_.read_ahead_span(handle);
  if (stopped != nullptr && file.mirrored != nullptr && ahead.data() == file.mirrored) {
    const auto taken = static_cast<std::size_t>(stopped - file.mirrored);
    inner_.take_read_ahead(std::min(taken, ahead.size()));
  }
  file.mirrored = nullptr;
}

}  // namespace kib
