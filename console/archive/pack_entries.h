// SPDX-License-Identifier: MIT
// The entries of a pack that the DOS services list: its regular files at any depth, in the
// byte order of their full paths, each with the DOS name it is listed and opened by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "console/archive/pack_reader.h"

namespace kib {

struct PackEntry {
  std::string path;        // the full path in the pack, as stored
  std::string dos_name;    // NAME.EXT, upper case, at most 12 characters, unique in the pack
  std::size_t header = 0;  // which of the pack's headers it is, counting from 0
  std::optional<std::uint64_t> size;
  std::time_t modified = 0;
};

// Whether an entry of that path is one a user looks at: not a dotfile (its base name starts
// with "."), and not under a "__MACOSX" folder, with "/" and "\" both separating folders.
bool is_listed_path(std::string_view path);
// The part of the path after its last separator, "/" or "\".
std::string_view base_name(std::string_view path);

// Reads every header of the pack, from where `reader` stands, and keeps the listed regular
// files. A damaged pack lists the entries before the damage.
std::vector<PackEntry> list_pack_entries(PackReader& reader);

}  // namespace kib
