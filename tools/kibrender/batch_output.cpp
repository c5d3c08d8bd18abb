// SPDX-License-Identifier: MIT
// --outdir: every file on its own, each output written under a temporary name in the folder
// and renamed when complete, so that an output is whole or absent.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>
#include <thread>

#include "console/archive/archive_files.h"
#include "console/pc/printable_text.h"
#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/drawn_picture.h"
#include "tools/kibrender/picture_outputs.h"

namespace kibrender {
namespace {

namespace fs = std::filesystem;

// One picture to make: where its bytes come from and the name of its output.
struct Conversion {
  std::string source;   // the file as given, or PACK/ENTRY, for messages and for drawing
  std::string output;   // the output's name in the folder
  std::string failure;  // why there is nothing to draw, when there is not
};

std::string suffix_of(PictureFormat format) {
  return format == PictureFormat::kPng ? ".png" : ".txt";
}

// An entry's path as one file name: separators ("/" or "\\") as "_", without the "./" or "/"
// that some packers put in front of every path.
std::string flat_entry_name(std::string_view path) {
  while (path.starts_with("./") || path.starts_with(".\\") || path.starts_with('/') ||
         path.starts_with('\\')) {
    path.remove_prefix(path.front() == '.' ? 2 : 1);
  }
  std::string flat(path);
  std::replace_if(
      flat.begin(), flat.end(), [](char c) { return c == '/' || c == '\\'; }, '_');
  return flat;
}

// The outputs a FILE gives, before their suffix: a file its name with its extension (NAME.EXT);
// a pack each of its entries, named after the pack's name without its extension and the
// entry's path with "/" as "_" (ART.ZIP's group/logo.ans is ART_group_logo.ans).
std::vector<Conversion> conversions_of(const std::string& file) {
  kib::ArchiveFiles::Opened pack = kib::ArchiveFiles::open_pack(file);
  if (pack.verdict == kib::PackVerdict::kNotAPack) {
    return {{file, fs::path(file).filename().string(), {}}};
  }
  if (!pack.files) return {{file, {}, pack.why}};
  std::vector<Conversion> entries;
  const std::string stem = fs::path(file).stem().string();
  for (const kib::PackEntry& entry : pack.files->entries()) {
    entries.push_back({file + "/" + entry.path, stem + "_" + flat_entry_name(entry.path), {}});
  }
  return entries;
}

// Every conversion of the run; a name taken before in it gets ~1, ~2 ... before the suffix.
std::vector<Conversion> plan(const PictureOptions& options) {
  std::vector<Conversion> conversions;
  std::set<std::string> taken;
  const std::string suffix = suffix_of(options.format);
  for (const std::string& file : options.files) {
    for (Conversion& conversion : conversions_of(file)) {
      if (conversion.failure.empty()) {
        const std::string base = conversion.output;
        conversion.output = base + suffix;
        for (int n = 1; !taken.insert(conversion.output).second; ++n) {
          conversion.output = base + "~" + std::to_string(n) + suffix;
        }
      }
      conversions.push_back(std::move(conversion));
    }
  }
  return conversions;
}

// Files done, failures, and the progress line on a terminal.
class Progress {
 public:
  explicit Progress(std::size_t total) : total_(total), shown_(isatty(STDERR_FILENO) == 1) {
    show();
  }

  void report_failure(const std::string& message) { say(message, true); }
  void report_note(const std::string& message) { say(message, false); }
  void one_done() {
    const std::lock_guard lock(mutex_);
    ++done_;
    show();
  }
  void finish() {
    if (shown_) std::fputc('\n', stderr);
  }
  bool any_failed() const { return failed_ != 0; }

 private:
  void say(const std::string& message, bool failure) {
    const std::lock_guard lock(mutex_);
    if (shown_) std::fputs("\r\x1b[K", stderr);
    std::fprintf(stderr, "kibrender: %s\n", message.c_str());
    if (failure) ++failed_;
    show();
  }
  void show() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%zu of %zu done, %zu failed", done_, total_, failed_);
    std::fflush(stderr);
  }
  std::mutex mutex_;
  std::size_t total_;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
  bool shown_;
};

// Where the outputs go, and the mode a file created there has under the user's umask.
struct Destination {
  fs::path folder;
  mode_t mode;
};

// The umask can only be read by setting it; this runs before any worker starts.
mode_t created_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Writes the picture under a temporary name, then gives it its own; false after a message.
bool write_whole(const Destination& to, const Conversion& conversion, const kib::Picture& picture,
                 const PictureOptions& options, const kib::Font* font, Progress& progress) {
  std::string temporary = (to.folder / ("." + conversion.output + ".XXXXXX")).string();
  const int fd = mkstemp(temporary.data());
  std::FILE* out = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (out == nullptr) {
    if (fd >= 0) close(fd);
    progress.report_failure(kib::printable_text((to.folder / conversion.output).string()) +
                            ": cannot be written");
    return false;
  }
  fchmod(fd, to.mode);
  const bool written = font != nullptr ? write_png_output(picture, options, *font, out)
                                       : write_utf8_output(picture, options, out);
  const bool closed = std::fclose(out) == 0;
  std::error_code error;
  if (written && closed) fs::rename(temporary, to.folder / conversion.output, error);
  if (!written || !closed || error) {
    fs::remove(temporary, error);
    progress.report_failure(kib::printable_text((to.folder / conversion.output).string()) +
                            ": cannot be written");
    return false;
  }
  return true;
}

void convert(const Destination& to, const Conversion& conversion, const PictureOptions& options,
             const kib::Font* font, PackShelf& packs, Progress& progress) {
  if (!conversion.failure.empty()) {
    progress.report_failure(kib::printable_text(conversion.source) + ": " + conversion.failure);
    progress.one_done();
    return;
  }
  const DrawnPicture drawn = draw_picture(
      std::make_unique<ArgumentFiles>(std::vector{conversion.source}, options.max_bytes, &packs), 1,
      options.ice);
  // A file stopped at the input cap is drawn to its end, but its picture is not whole.
  if (!drawn.drawn_to_end || !drawn.problems.empty()) {
    if (drawn.problems.empty()) {
      progress.report_failure(kib::printable_text(conversion.source) + ": cannot be read");
    }
    for (const std::string& problem : drawn.problems) progress.report_failure(problem);
  } else {
    if (drawn.picture.rows_cut != 0) {
      progress.report_note(kib::printable_text(conversion.source) +
                           ": the picture is cut to its last " +
                           std::to_string(kib::kPictureMaxRows) + " rows");
    }
    write_whole(to, conversion, drawn.picture, options, font, progress);
  }
  progress.one_done();
}

}  // namespace

int convert_each(const PictureOptions& options, const kib::Font* font) {
  const Destination to{options.outdir, created_file_mode()};
  std::error_code error;
  fs::create_directories(to.folder, error);
  if (error) {
    std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(options.outdir).c_str(),
                 error.message().c_str());
    return kExitFailed;
  }
  const std::vector<Conversion> conversions = plan(options);
  Progress progress(conversions.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    PackShelf packs;  // each worker lists a pack once for all the entries it converts
    for (std::size_t n; (n = next++) < conversions.size();) {
      convert(to, conversions[n], options, font, packs, progress);
    }
  };
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t jobs =
      std::min<std::size_t>(options.jobs != 0 ? options.jobs : cores, conversions.size());
  std::vector<std::jthread> workers;
  for (std::size_t j = 1; j < jobs; ++j) workers.emplace_back(work);
  work();
  workers.clear();
  progress.finish();
  return progress.any_failed() ? kExitFailed : kExitOk;
}

}  // namespace kibrender
