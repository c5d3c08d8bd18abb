// SPDX-License-Identifier: MIT
#include "tools/kibrender/batch_plan.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "console/archive/archive_files.h"
#include "console/archive/dictionary_size.h"
#include "console/archive/pack_path.h"
#include "tools/kibrender/output_names.h"
#include "tools/kibrender/workers.h"

namespace kibrender {
namespace {

namespace fs = std::filesystem;

// A file to convert: a FILE of the command line, or a file found below a folder given as one.
struct Found {
  std::string path;      // the file, or the pack when `entry` is set
  std::string display;   // what its outputs are named after: its name, or its path below the folder
  std::string source;    // as given: for messages and for drawing
  std::string entry;     // PACK/ENTRY: the entry's path or DOS name
  std::string failure;   // why it cannot be converted, when it cannot
  bool in_pack = false;  // PACK/ENTRY: `path` is the pack
};

std::string suffix_of(PictureFormat format) {
  return format == PictureFormat::kPng ? ".png" : ".txt";
}

// The files below `folder` at any depth, in the byte order of their paths below it. Hidden
// files and folders, "__MACOSX" folders and the output folder are left out, as a pack's
// listing leaves them out; a symbolic link to a folder is not followed.
void walk(const fs::path& folder, const std::string& below, const fs::path& outdir,
          std::vector<Found>& found) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::directory_entry& entry = *entries;
    const std::string name = entry.path().filename().string();
    if (name.starts_with('.') || name == "__MACOSX") continue;
    const std::string relative = below.empty() ? name : below + "/" + name;
    std::error_code ignored;
    if (fs::is_directory(entry.symlink_status(ignored))) {
      if (!fs::equivalent(entry.path(), outdir, ignored))
        walk(entry.path(), relative, outdir, found);
    } else if (entry.is_regular_file(ignored)) {
      found.push_back({entry.path().string(), relative, entry.path().string(), {}, {}});
    }
  }
  if (error) found.push_back({folder.string(), below, folder.string(), {}, error.message()});
}

std::vector<Found> found_in_folder(const std::string& folder, const fs::path& outdir) {
  std::vector<Found> found;
  walk(folder, {}, outdir, found);
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return a.display < b.display; });
  return found;
}

// Every file the FILEs name, in their order.
std::vector<Found> found_files(const PictureOptions& options) {
  std::vector<Found> found;
  for (const std::string& file : options.files) {
    std::error_code ignored;
    if (const std::optional<kib::PackPath> in_pack = kib::pack_path_of(file)) {
      found.push_back({in_pack->pack,
                       fs::path(in_pack->pack).filename().string(),
                       file,
                       in_pack->entry,
                       {},
                       true});
    } else if (fs::is_directory(file, ignored)) {
      std::vector<Found> below = found_in_folder(file, options.outdir);
      std::move(below.begin(), below.end(), std::back_inserter(found));
    } else {
      found.push_back({file, fs::path(file).filename().string(), file, {}, {}});
    }
  }
  return found;
}

// The outputs of a pack's entries are named after the pack's name without its extension.
std::string pack_prefix(const std::string& display) {
  return flat_name(fs::path(display).replace_extension().string()) + "_";
}

class Planner {
 public:
  Planner(const PictureOptions& options, DictionaryBudget& budget)
      : names_(suffix_of(options.format)), budget_(budget) {}

  // Lists every file that is a pack, once however often it is named, on `jobs` threads.
  void list_packs(const std::vector<Found>& found, unsigned jobs) {
    for (const Found& file : found) {
      if (file.failure.empty() && index_.emplace(file.path, paths_.size()).second) {
        paths_.push_back(file.path);
      }
    }
    opened_.resize(paths_.size());
    dictionaries_.resize(paths_.size());
    run_on_workers(paths_.size(), worker_count(jobs, paths_.size()), [this](std::size_t k) {
      dictionaries_[k] = kib::declared_dictionary_size(paths_[k]);
      const DictionaryBudget::Lease lease = budget_.take(dictionaries_[k]);
      opened_[k] = kib::ArchiveFiles::open_pack(paths_[k]);
    });
  }

  void add(const Found& file) {
    if (!file.failure.empty()) return fail(file.source, file.failure);
    const std::size_t pack = index_.at(file.path);
    const kib::ArchiveFiles::Opened& opened = opened_[pack];
    if (file.in_pack) return add_entry(file, pack);
    if (opened.verdict == kib::PackVerdict::kNotAPack) {
      return add_job({{file.source, names_.take(flat_name(file.display)), {}, 0, {}, {}}});
    }
    if (!opened.files) return fail(file.source, opened.why);
    const std::string prefix = pack_prefix(file.display);
    for (const kib::PackEntry& entry : opened.files->entries()) {
      add_to_pack(pack, {file.path + "/" + entry.path,
                         names_.take(prefix + flat_name(entry.path)),
                         {},
                         entry.header,
                         entry.path,
                         entry.size});
    }
  }

  // Each pack's job gets the pack's listing, and its entries in the order they are stored.
  BatchPlan finish() {
    for (const auto& [pack, job] : pack_jobs_) {
      std::vector<Conversion>& conversions = plan_.jobs[job].conversions;
      std::stable_sort(
          conversions.begin(), conversions.end(),
          [](const Conversion& a, const Conversion& b) { return a.header < b.header; });
      plan_.jobs[job].packs = std::make_unique<PackShelf>();
      plan_.jobs[job].packs->keep(paths_[pack], std::move(opened_[pack].files));
      plan_.jobs[job].pack = paths_[pack];
      plan_.jobs[job].dictionary = dictionaries_[pack];
    }
    return std::move(plan_);
  }

 private:
  void add_entry(const Found& file, std::size_t pack) {
    const kib::ArchiveFiles::Opened& opened = opened_[pack];
    if (opened.verdict == kib::PackVerdict::kNotAPack) {
      return fail(file.source, "not a pack, so it holds no entries");
    }
    if (!opened.files) return fail(file.source, opened.why);
    const kib::PackEntry* entry = opened.files->entry_named(file.entry);
    if (entry == nullptr) return fail(file.source, "no such entry in the pack");
    add_to_pack(pack, {file.source,
                       names_.take(pack_prefix(file.display) + flat_name(entry->path)),
                       {},
                       entry->header,
                       entry->path,
                       entry->size});
  }
  void fail(const std::string& source, const std::string& why) {
    add_job({{source, {}, why, 0, {}, {}}});
  }
  void add_job(std::vector<Conversion> conversions) {
    plan_.conversions += conversions.size();
    plan_.jobs.push_back({std::move(conversions), nullptr, {}, 0});
  }
  void add_to_pack(std::size_t pack, Conversion conversion) {
    const auto [job, added] = pack_jobs_.emplace(pack, plan_.jobs.size());
    if (added) plan_.jobs.push_back({});
    plan_.jobs[job->second].conversions.push_back(std::move(conversion));
    ++plan_.conversions;
  }

  OutputNames names_;
  DictionaryBudget& budget_;
  std::vector<std::string> paths_;
  std::map<std::string, std::size_t> index_;  // a path's place in paths_ and opened_
  std::vector<kib::ArchiveFiles::Opened> opened_;
  std::vector<std::uint64_t> dictionaries_;       // what each pack's headers declare
  std::map<std::size_t, std::size_t> pack_jobs_;  // a pack's place in paths_: its job
  BatchPlan plan_;
};

}  // namespace

BatchPlan plan_batch(const PictureOptions& options, DictionaryBudget& budget) {
  const std::vector<Found> found = found_files(options);
  Planner planner(options, budget);
  planner.list_packs(found, options.jobs);
  for (const Found& file : found) planner.add(file);
  return planner.finish();
}

}  // namespace kibrender
