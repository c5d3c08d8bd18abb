// SPDX-License-Identifier: MIT
// --outdir: every file on its own, on as many threads as -j says, each output written whole
// or not at all; a pack is read by one thread, which hands its small entries on to the others.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "console/archive/dictionary_size.h"
#include "console/pc/printable_text.h"
#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/batch_plan.h"
#include "tools/kibrender/batch_queue.h"
#include "tools/kibrender/dictionary_budget.h"
#include "tools/kibrender/drawn_picture.h"
#include "tools/kibrender/entry_snapshot.h"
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
  kib::FontShelf* fonts;  // --png's; null for --utf8
};

void write_picture(const Destination& to, const Conversion& conversion, const DrawnPicture& drawn,
                   Progress& progress) {
  const std::string path = (to.folder / conversion.output).string();
  const std::string why =
      to.temporaries.write_whole(to.folder.string(), path, to.mode, [&](std::FILE* out) {
        return write_picture_output(drawn.picture, drawn.look, to.options, to.fonts, out);
      });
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
      1, to.options.ice, to.options.columns, extent_of(to.options));
  // A file stopped at the input cap is drawn to its end, but its picture is not whole.
  if (!drawn.drawn_to_end || !drawn.problems.empty()) {
    if (drawn.problems.empty()) {
      progress.report_failure(kib::printable_text(conversion.source) + ": cannot be read");
    }
    for (const std::string& problem : drawn.problems) progress.report_failure(problem);
  } else {
    for (const std::string& note : drawn.notes) progress.report_note(note);
    if (drawn.picture.rows_cut != 0) {
      progress.report_note(kib::printable_text(conversion.source) +
                           ": the picture is cut to its last " +
                           std::to_string(kib::kPictureMaxRows) + " rows");
    }
    write_picture(to, conversion, drawn, progress);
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

// Entries of up to this size are read whole by the thread that reads their pack and drawn by
// any worker; larger ones are drawn by that thread as they are read. A picture takes several
// times the bytes it is drawn from: the entries handed on, waiting or being drawn, are held to
// a few megabytes together.
constexpr std::size_t kMostEntryHandedOn = 256 * 1024;
constexpr std::size_t kMostBytesHandedOn = 4 * 1024 * 1024;

// What the workers share.
struct Batch {
  const Destination& to;
  Progress& progress;
  BatchQueue& queue;
  DictionaryBudget& budget;
  bool hand_on;  // there are other workers to hand read entries on to
};

void convert_read_entry(const Batch& batch, ReadEntry& entry) {
  PackShelf shelf;
  const Conversion& conversion = *entry.conversion;
  shelf.keep(*entry.pack, std::move(entry.snapshot));
  convert(batch.to, conversion, &shelf, batch.progress);
}

// The entries of a pack in the order they are stored, its dictionary taken from the budget
// while it is read: when there are other workers, each small one is read whole and handed on
// to them while they keep up; the rest are drawn here.
void convert_pack(const Batch& batch, BatchJob& job) {
  const DictionaryBudget::Lease lease = batch.budget.take(job.dictionary);
  kib::DosFiles* pack = job.packs->at(job.pack).files.get();
  for (const Conversion& conversion : job.conversions) {
    if (batch.hand_on && conversion.failure.empty() && conversion.size &&
        *conversion.size <= kMostEntryHandedOn) {
      ReadEntry entry{&conversion, &job.pack,
                      EntrySnapshot::take(*pack, conversion.entry, kMostEntryHandedOn)};
      if (entry.snapshot) {
        if (!batch.queue.hand_on(entry)) convert_read_entry(batch, entry);
        continue;
      }
    }
    convert(batch.to, conversion, job.packs.get(), batch.progress);
  }
  job.packs.reset();  // the pack's reader and listing go before its dictionary's room is given back
}

void convert_job(const Batch& batch, BatchJob& job) {
  if (job.packs) return convert_pack(batch, job);
  for (const Conversion& conversion : job.conversions) {
    convert(batch.to, conversion, nullptr, batch.progress);
  }
}

}  // namespace

int convert_each(const PictureOptions& options, kib::FontShelf* fonts) {
  TemporaryFiles temporaries;  // before any worker starts, so that every one blocks the signals
  const Destination to{options.outdir, created_file_mode(), temporaries, options, fonts};
  std::error_code error;
  fs::create_directories(to.folder, error);
  if (error) {
    std::fprintf(stderr, "kibrender: %s: %s\n", kib::printable_text(options.outdir).c_str(),
                 error.message().c_str());
    return kExitFailed;
  }
  DictionaryBudget budget(kib::kMostDictionaryBytes);
  BatchPlan plan = plan_batch(options, budget);
  Progress progress(plan.conversions);
  const std::vector<std::size_t> order = largest_first(plan.jobs);
  const std::size_t workers = worker_count(options.jobs, plan.conversions);
  BatchQueue queue(plan.jobs.size(), kMostBytesHandedOn);
  const Batch batch{to, progress, queue, budget, workers > 1};
  run_on_workers(workers, workers, [&](std::size_t) {
    for (BatchQueue::Task task = queue.next(); task.entry.snapshot || task.job;
         task = queue.next()) {
      if (task.entry.snapshot) {
        convert_read_entry(batch, task.entry);
        queue.drawn(task.entry);
      } else {
        convert_job(batch, plan.jobs[order[*task.job]]);
        queue.job_done();
      }
    }
  });
  progress.finish();
  return progress.any_failed() ? kExitFailed : kExitOk;
}

}  // namespace kibrender
