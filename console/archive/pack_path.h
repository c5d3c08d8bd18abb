// SPDX-License-Identifier: MIT
// A path that is not on disk may name an entry of a pack, as "art.zip/group/logo.ans" or
// "art.zip/LOGO.ANS": the pack is its longest leading part that is a regular file, and the
// entry the rest, a path in the pack or the DOS name the entry is listed by. Both programs
// take such paths by this one rule.
#pragma once

#include <optional>
#include <string>

namespace kib {

struct PackPath {
  std::string pack;
  std::string entry;
};

// The pack and entry `path` names; none when `path` is on disk, or when the longest leading
// part of it that is on disk is not a regular file (a directory, a device) or there is none.
std::optional<PackPath> pack_path_of(const std::string& path);

}  // namespace kib
