// SPDX-License-Identifier: MIT
#include "console/host/dos_path.h"

#include "console/pc/dos_names.h"

namespace kib {
namespace {

// Splits a DOS path into a drive flag, a root flag, its directory parts and a last name, without
// consulting the file system.
bool is_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

DosPath parse_dos_path(std::string_view text) {
  DosPath path;
  if (text.size() >= 2 && is_letter(text[0]) && text[1] == ':') {
    path.has_drive = true;
    text.remove_prefix(2);
  }
  MaskParts parts = split_mask(text);
  path.last = std::move(parts.pattern);
  std::string_view rest = parts.directory;  // separators are "/" by now
  path.from_root = !rest.empty() && rest.front() == '/';
  while (!rest.empty()) {
    // "/A//B/" yields "A" and "B", as empty parts have end 0. Both clamps keep the last part,
    // which has no separator after it, within bounds.
    const std::size_t end = std::min(rest.find('/'), rest.size());
    if (end > 0) path.directories.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  return path;
}

}  // namespace kib
