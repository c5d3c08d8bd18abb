// SPDX-License-Identifier: MIT
// --outdir: every file on its own, on as many threads as -j says, each output written whole
// or not at all; a pack's entries all go to the one thread that reads the pack.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "console/pc/printable_text.h"
#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/batch_plan.h"
#include "tools/kibrender/drawn_picture.h"
#include "tools/kibrender/picture_outputs.h"
#include "tools/kibrender/whole_output.h"
#include "tools/kibrender/workers.h"

namespace kibrender {
namespace {

namespace fs = std::filesystem;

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

// Where the outputs go and how they are written.
struct Destination {
  fs::path folder;
  mode_t mode;  // a file created there has, under the user's umask
  TemporaryFiles& temporaries;
  const PictureOptions& options;
  const kib::Font* font;  // --png's; null for --utf8
};

void write_picture(const Destination& to, const Conversion& conversion, const kib::Picture& picture,
                   Progress& progress) {
  const std::string path = (to.folder / conversion.output).string();
  const std::string why = to.temporaries.write_whole(
      to.folder.string(), path, to.mode,
      [&](std::FILE* out) { return write_picture_output(picture, to.options, to.font, out); });
  if (!why.empty())
    progress.report_failure(kib::printable_text(path) + ": cannot be written: " + why);
}

void convert(const Destination& to, const Conversion& conversion, PackShelf* packs,
             Progress& progress) {
  if (!conversion.failure.empty()) {
    progress.report_failure(kib::printable_text(conversion.source) + ": " + conversion.failure);
    progress.one_done();
    return;
  }
  const DrawnPicture drawn = draw_picture(
      std::make_unique<ArgumentFiles>(std::vector{conversion.source}, to.options.max_bytes, packs),
      1, to.options.ice, to.options.columns);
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
    write_picture(to, conversion, drawn.picture, progress);
  }
  progress.one_done();
}

// The jobs' order of work: the packs with the most entries first, so that a large pack is not
// left to one worker at the end while the others have nothing to do.
std::vector<std::size_t> largest_first(const std::vector<BatchJob>& jobs) {
  std::vector<std::size_t> order(jobs.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return jobs[a].conversions.size() > jobs[b].conversions.size();
  });
  return order;
}

}  // namespace

int convert_each(const PictureOptions& options, const kib::Font* font) {
  TemporaryFiles temporaries;  // before any worker starts, so that every one blocks the signals
  const Destination to{options.outdir, created_file_mode(), temporaries, options, font};
  std::error_code error;
  fs::create_directories(to.folder, error);
  if (error) {
    std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(options.outdir).c_str(),
                 error.message().c_str());
    return kExitFailed;
  }
  BatchPlan plan = plan_batch(options);
  Progress progress(plan.conversions);
  const std::vector<std::size_t> order = largest_first(plan.jobs);
  run_on_workers(plan.jobs.size(), worker_count(options.jobs, plan.jobs.size()),
                 [&](std::size_t n) {
                   BatchJob& job = plan.jobs[order[n]];
                   for (const Conversion& conversion : job.conversions) {
                     convert(to, conversion, job.packs.get(), progress);
                   }
                   job.packs.reset();  // the pack's listing goes with its last entry
                 });
  progress.finish();
  return progress.any_failed() ? kExitFailed : kExitOk;
}

}  // namespace kibrender
