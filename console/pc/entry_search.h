// SPDX-License-Identifier: MIT
// Find first / find next over a list of entries that stands as one directory, each entry
// known by its `dos_name`: the search walks the list in its order, and a mask with a
// directory part finds nothing. Opening goes by the same names, in either case.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/dosfile.h"
#include "console/pc/dos_names.h"

namespace kib {

// The entry listed under the DOS name `name`, in either case, or null.
template <typename Entry>
const Entry* entry_with_dos_name(const std::vector<Entry>& entries, std::string_view name) {
  const std::string dos_name = ascii_upper(name);
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& entry) { return entry.dos_name == dos_name; });
  return found != entries.end() ? &*found : nullptr;
}

class EntrySearch {
 public:
  // Starts a search for `mask` and offers it its first entry (see next): "path not found"
  // when the mask has a directory part, and the search then finds nothing.
  template <typename Entry, typename Deliver>
  DosError first(std::string_view mask, const std::vector<Entry>& entries, Deliver&& deliver) {
    MaskParts parts = split_mask(mask);
    searching_ = parts.directory.empty();
    if (!searching_) return dos_error::kPathNotFound;
    pattern_ = std::move(parts.pattern);
    next_ = 0;
    return next(entries, deliver);
  }

  // Offers each further entry that matches the mask to `deliver` until it takes one (returns
  // true); "no more files" when none is left.
  template <typename Entry, typename Deliver>
  DosError next(const std::vector<Entry>& entries, Deliver&& deliver) {
    while (searching_ && next_ < entries.size()) {
      const Entry& entry = entries[next_++];
      if (dos_mask_matches(entry.dos_name, pattern_) && deliver(entry)) return dos_error::kNone;
    }
    return dos_error::kNoMoreFiles;
  }

 private:
  std::string pattern_;
  std::size_t next_ = 0;
  bool searching_ = false;
};

}  // namespace kib
