// SPDX-License-Identifier: MIT
#include "tools/kibrender/argument_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "console/archive/archive_files.h"
#include "console/archive/pack_path.h"
#include "console/host/host_files.h"
#include "console/pc/printable_text.h"
#include "console/pc/staged_bytes.h"
#include "console/translate/translating_files.h"
#include "formats/decoders.h"

namespace kibrender {
namespace {

constexpr std::uint16_t kStaging = 32 * 1024;
// A file's first bytes kept for its format's header: the longest is IDF's, 12 bytes.
constexpr std::size_t kHeadBytes = 16;

bool on_disk(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Why `argument` could not be opened, in the words of the file system where it can tell.
std::string why_unopenable(const std::string& argument, DosError error) {
  struct stat st {};
  if (::stat(argument.c_str(), &st) != 0) {
    // Not on disk: a pack's entry that would not open, or nothing at all.
    return errno == ENOENT && error != dos_error::kFileNotFound ? "cannot be opened"
                                                                : std::strerror(errno);
  }
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (::access(argument.c_str(), R_OK) != 0) return std::strerror(errno);
  return "cannot be opened";
}

// What drawing the file `handle` of `files`, whose first bytes are `head`, leaves out: the
// columns of a picture wider than the widest page. A binary picture's width comes from its
// header and its SAUCE record alone, so decoding its first bytes tells.
std::string note_on_width(const DosFiles& files, std::uint16_t handle,
                          std::span<const std::uint8_t> head) {
  const std::optional<kib::ArtPicture> picture =
      kib::decode_art(kib::format_of_open_file(files, handle, head), head,
                      kib::sauce_values_of(files.sauce_of(handle)));
  if (!picture || !picture->width_cut) return {};
  return "the picture is cut to its first " + std::to_string(kib::kArtMaxColumns) + " columns";
}

}  // namespace

// A file open in the service that serves it, its bytes passed on through a buffer of our own
// so that the one-byte reads stay as cheap as that service's.
struct ArgumentFiles::OpenFile {
  DosFiles* files = nullptr;
  std::size_t argument = 0;  // which FILE of the command line
  std::uint16_t handle = 0;
  std::uint64_t taken = 0;  // bytes taken from the service so far
  bool stopped = false;     // the cap was reached with more to come
  std::array<std::uint8_t, kHeadBytes> head;
  std::size_t head_size = 0;  // the file's first bytes kept in `head`
  kib::StagedBytes<kStaging> staged;
};

PackShelf::PackShelf() = default;
PackShelf::~PackShelf() = default;

const PackShelf::Pack& PackShelf::at(const std::string& path) {
  const auto known = std::find_if(packs_.begin(), packs_.end(),
                                  [&](const Pack& listed) { return listed.path == path; });
  if (known != packs_.end()) return *known;
  kib::ArchiveFiles::Opened opened = kib::ArchiveFiles::open_pack(path);
  std::string why = opened.verdict == kib::PackVerdict::kNotAPack
                        ? "not a pack, so it holds no entries"
                        : std::move(opened.why);
  packs_.push_back({path, std::move(opened.files), std::move(why)});
  return packs_.back();
}

void PackShelf::keep(std::string path, std::unique_ptr<kib::DosFiles> files) {
  packs_.push_back({std::move(path), std::move(files), {}});
}

ArgumentFiles::ArgumentFiles(const std::vector<std::string>& arguments, std::uint64_t max_bytes,
                             PackShelf* shelf)
    : host_(std::make_unique<kib::HostFiles>()),
      own_shelf_(shelf != nullptr ? nullptr : std::make_unique<PackShelf>()),
      shelf_(shelf != nullptr ? *shelf : *own_shelf_),
      arguments_(arguments),
      max_bytes_(max_bytes),
      problems_(arguments.size()),
      notes_(arguments.size()) {
  for (const std::string& argument : arguments) sources_.push_back(source_of(argument));
}

ArgumentFiles::~ArgumentFiles() = default;

// A FILE on disk is drawn as it is, unless it is compressed and no pack can be read from it.
ArgumentFiles::Source ArgumentFiles::source_of(const std::string& argument) {
  if (const std::optional<kib::PackPath> in_pack = kib::pack_path_of(argument)) {
    return entry_of_pack(in_pack->pack, in_pack->entry);
  }
  if (!on_disk(argument)) return {};
  if (kib::looks_compressed(argument)) {
    const PackShelf::Pack& shelved = shelf_.at(argument);
    if (!shelved.files) return {nullptr, {}, shelved.why};
  }
  return {host_.get(), argument, {}};
}

ArgumentFiles::Source ArgumentFiles::entry_of_pack(const std::string& pack, std::string entry) {
  const PackShelf::Pack& shelved = shelf_.at(pack);
  if (!shelved.files) return {nullptr, {}, shelved.why};
  return {shelved.files.get(), std::move(entry), {}};
}

DosError ArgumentFiles::open(const char* name, std::uint8_t access, std::uint16_t& handle) {
  std::size_t index = 0;
  const std::string_view number(name);
  const auto [end, parse_error] =
      std::from_chars(number.data(), number.data() + number.size(), index);
  if (parse_error != std::errc{} || end != number.data() + number.size() ||
      index >= sources_.size()) {
    return dos_error::kFileNotFound;
  }
  if (sources_[index].files == nullptr) {
    problems_[index] = problem_of(index, dos_error::kFileNotFound);
    return dos_error::kFileNotFound;
  }
  if (files_.full()) return dos_error::kTooManyOpenFiles;
  // Not value-initialised: that would zero the staged bytes, which reads fill.
  auto file = std::make_unique_for_overwrite<OpenFile>();
  file->files = sources_[index].files;
  file->argument = index;
  file->taken = 0;
  file->stopped = false;
  file->head_size = 0;
  const DosError error = open_source(sources_[index], access, file->handle);
  if (error != dos_error::kNone) {
    problems_[index] = problem_of(index, error);
    return error;
  }
  handle = files_.add(std::move(file));
  return dos_error::kNone;
}

// Why FILE `index` could not be opened: the file system's word for a path on disk, else what
// is known of its pack.
std::string ArgumentFiles::problem_of(std::size_t index, DosError error) const {
  const Source& source = sources_[index];
  if (!source.why.empty()) return source.why;
  if (source.files == nullptr || source.files == host_.get()) {
    return why_unopenable(arguments_[index], error);
  }
  return error == dos_error::kFileNotFound ? "no such entry in the pack" : "cannot be opened";
}

// A FILE on disk opens as the path it is; an entry by its name in its pack.
DosError ArgumentFiles::open_source(const Source& source, std::uint8_t access,
                                    std::uint16_t& handle) {
  if (source.files == host_.get()) return host_->open_host_path(source.name, access, handle);
  return source.files->open(source.name.c_str(), access, handle);
}

const SauceInfo* ArgumentFiles::sauce_of(std::uint16_t handle) const {
  const OpenFile* file = files_.find(handle);
  return file != nullptr ? file->files->sauce_of(file->handle) : nullptr;
}

std::string_view ArgumentFiles::name_of(std::uint16_t handle) const {
  const OpenFile* file = files_.find(handle);
  return file != nullptr ? file->files->name_of(file->handle) : std::string_view();
}

DosError ArgumentFiles::read_uncached(std::uint16_t handle, std::uint8_t* buffer,
                                      std::uint16_t count, std::uint16_t& got) {
  got = 0;
  count_uncached_read();
  OpenFile* file = files_.find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) file->staged.resume_at(stopped);
  DosError error = dos_error::kNone;
  while (got < count) {
    if (file->staged.empty()) {
      std::uint16_t filled = 0;
      error = fill_staging(*file, 0, filled);
      file->staged.refilled(filled);
      if (filled == 0) break;
    }
    file->staged.take(buffer, count, got);
  }
  if (const std::span<const std::uint8_t> rest = file->staged.rest(); !rest.empty()) {
    offer_read_ahead(handle, rest.data(), rest.data() + rest.size());
  }
  return got > 0 ? dos_error::kNone : error;
}

// Refills the file's staging buffer from its service, never past the cap: the bytes beyond it
// are not passed on, and the file ends there, named as stopped.
DosError ArgumentFiles::fill_staging(OpenFile& file, std::size_t at, std::uint16_t& filled) {
  filled = 0;
  if (file.stopped) return dos_error::kNone;
  std::uint8_t* const into = file.staged.data() + at;
  const auto room = static_cast<std::uint16_t>(kStaging - at);
  const DosError error = file.files->read(file.handle, into, room, filled);
  std::string& problem = problems_[file.argument];
  if (error != dos_error::kNone && problem.empty()) problem = "cannot be read to its end";
  if (max_bytes_ != 0 && filled > max_bytes_ - file.taken) {
    filled = static_cast<std::uint16_t>(max_bytes_ - file.taken);
    file.stopped = true;
    if (problem.empty()) {
      problem = "stopped after its first " + std::to_string(max_bytes_) + " bytes (--max-bytes)";
    }
  }
  const auto kept = std::min<std::size_t>(filled, kHeadBytes - file.head_size);
  std::copy_n(into, kept, file.head.data() + file.head_size);
  file.head_size += kept;
  file.taken += filled;
  return error;
}

// The service's reads go on after the Ctrl-Z, and what follows it joins the bytes staged
// before it at once, so that the read-ahead shows the file on past its text (an XBin's
// signature is "XBIN" and a Ctrl-Z).
void ArgumentFiles::read_past_text_end(std::uint16_t handle) {
  OpenFile* file = files_.find(handle);
  if (file == nullptr) return;
  if (const std::uint8_t* stopped = reclaim_read_ahead(handle)) file->staged.resume_at(stopped);
  file->files->read_past_text_end(file->handle);
  file->staged.keep_rest_at_start();
  std::uint16_t filled = 0;
  fill_staging(*file, file->staged.rest().size(), filled);
  file->staged.appended(filled);
  if (const std::span<const std::uint8_t> rest = file->staged.rest(); !rest.empty()) {
    offer_read_ahead(handle, rest.data(), rest.data() + rest.size());
  }
}

DosError ArgumentFiles::close(std::uint16_t handle) {
  OpenFile* file = files_.find(handle);
  if (file == nullptr) return dos_error::kInvalidHandle;
  reclaim_read_ahead(handle);
  // Known by now: the record of an entry read to its end.
  notes_[file->argument] =
      note_on_width(*file->files, file->handle, {file->head.data(), file->head_size});
  file->files->close(file->handle);
  files_.remove(handle);
  return dos_error::kNone;
}

bool report_problems(const ArgumentFiles& files) {
  bool all_drawn = true;
  for (std::size_t k = 0; k < files.arguments().size(); ++k) {
    if (files.problems()[k].empty()) continue;
    all_drawn = false;
    std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(files.arguments()[k]).c_str(),
                 files.problems()[k].c_str());
  }
  return all_drawn;
}

void report_notes(const ArgumentFiles& files) {
  for (std::size_t k = 0; k < files.arguments().size(); ++k) {
    if (files.notes()[k].empty()) continue;
    std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(files.arguments()[k]).c_str(),
                 files.notes()[k].c_str());
  }
}

}  // namespace kibrender
