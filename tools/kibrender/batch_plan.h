// SPDX-License-Identifier: MIT
// What --outdir converts: every FILE, every file at any depth below a folder given as a FILE,
// every entry of a pack, each with the name of its output, and the conversions grouped into
// the jobs that the workers take one at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/kibrender/argument_files.h"
#include "tools/kibrender/dictionary_budget.h"
#include "tools/kibrender/picture_options.h"

namespace kibrender {

// One picture to make.
struct Conversion {
  std::string source;      // the file as given or found, or PACK/ENTRY: for messages and drawing
  std::string output;      // the output's name in the folder
  std::string failure;     // why there is nothing to draw, when there is not
  std::size_t header = 0;  // a pack's entry: which of the pack's headers it is
  std::string entry;       // a pack's entry: its path in the pack
  std::optional<std::uint64_t> size;  // a pack's entry: its size, when its header gives it
};

// What one worker converts at a time: a plain file, or the entries of one pack in the order
// they are stored in it, all served by one listing of the pack, so that the pack is read by
// one thread from its start to its end and its decompressor's memory is paid once.
struct BatchJob {
  std::vector<Conversion> conversions;
  std::unique_ptr<PackShelf> packs;  // the job's pack, listed; null for a plain file
  std::string pack;                  // the job's pack, as the shelf names it
  std::uint64_t dictionary = 0;      // what the pack's headers declare its dictionary to be
};

struct BatchPlan {
  std::vector<BatchJob> jobs;
  std::size_t conversions = 0;
};

// The plan of `options`' run into `options.outdir`, which exists: the packs are listed on as
// many threads as -j says, each taking its dictionary from `budget` while it is listed. Outputs are
// named in the order of the FILEs, a folder's files in the byte order of their paths below it and a
// pack's entries in that of their paths in it.
BatchPlan plan_batch(const PictureOptions& options, DictionaryBudget& budget);

}  // namespace kibrender
