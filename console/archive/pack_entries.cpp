// SPDX-License-Identifier: MIT
#include "console/archive/pack_entries.h"

#include <algorithm>

#include "console/pc/short_names.h"

namespace kib {
namespace {

// Headers in a row that cannot be used before a pack counts as damaged from there on: a
// damaged pack must end its listing rather than be stepped through without end.
constexpr int kMostUnreadableInARow = 64;

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

std::string_view base_name(std::string_view path) {
  // The reverse iterator's distance to rend() is the index just past the separator: 2 for
  // "a/b.ans". With no separator it is 0, so the whole path is kept.
  const auto last = std::find_if(path.rbegin(), path.rend(), is_separator);
  return path.substr(static_cast<std::size_t>(path.rend() - last));
}

bool is_listed_path(std::string_view path) {
  const std::string_view base = base_name(path);
  // A path that ends in a separator has an empty base name and is left out too.
  if (base.empty() || base.front() == '.') return false;
  while (!path.empty()) {
    const auto end = std::find_if(path.begin(), path.end(), is_separator);
    if (std::string_view(path.begin(), end) == "__MACOSX") return false;
    // The last component has no separator after it, so the min keeps the step within what is left.
    path.remove_prefix(std::min(static_cast<std::size_t>(end - path.begin()) + 1, path.size()));
  }
  return true;
}

std::vector<PackEntry> list_pack_entries(PackReader& reader) {
  std::vector<PackEntry> entries;
  PackHeader header;
  int unreadable_in_a_row = 0;
  // `at` also counts unreadable and unlisted headers, because it is stored as the entry's header
  // number.
  for (std::size_t at = 0; unreadable_in_a_row < kMostUnreadableInARow; ++at) {
    const HeaderResult result = reader.next_header(header);
    if (result == HeaderResult::kEnd) break;
    if (result == HeaderResult::kUnreadable) {
      ++unreadable_in_a_row;
      continue;
    }
    unreadable_in_a_row = 0;
    if (!header.regular || !is_listed_path(header.path)) continue;
    entries.push_back({header.path, {}, at, header.size, header.modified});
  }
  // Sorted before the DOS names are assigned; entries with equal paths stay in pack order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const PackEntry& a, const PackEntry& b) { return a.path < b.path; });
  std::vector<std::string> base_names;
  base_names.reserve(entries.size());
  for (const PackEntry& entry : entries) base_names.emplace_back(base_name(entry.path));
  std::vector<std::string> dos_names = assign_dos_names(base_names);
  for (std::size_t k = 0; k < entries.size(); ++k) entries[k].dos_name = std::move(dos_names[k]);
  // Names are matched to entries by index, so those left without one can be erased only after the
  // names are moved in.
  std::erase_if(entries, [](const PackEntry& entry) { return entry.dos_name.empty(); });
  return entries;
}

}  // namespace kib
