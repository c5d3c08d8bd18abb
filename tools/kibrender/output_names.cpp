// SPDX-License-Identifier: MIT
#include "tools/kibrender/output_names.h"

#include <algorithm>

#include "console/pc/printable_text.h"

namespace kibrender {
namespace {

// The longest ending after a name's last "." that is kept as its extension when it is cut.
constexpr std::size_t kLongestExtension = 16;

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Where `name`'s extension starts (its last ".", when what follows is short), else its end.
std::size_t extension_start(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.size() - dot > kLongestExtension) {
    return name.size();
  }
  return dot;
}

// The first `bytes` bytes of UTF-8 text `text` or fewer, not cutting a character in two.
std::string_view cut(std::string_view text, std::size_t bytes) {
  if (bytes >= text.size()) return text;
  while (bytes > 0 && is_continuation(text[bytes])) --bytes;
  return text.substr(0, bytes);
}

}  // namespace

std::string flat_name(std::string_view path) {
  while (path.starts_with("./") || path.starts_with(".\\") || path.starts_with('/') ||
         path.starts_with('\\')) {
    path.remove_prefix(path.front() == '.' ? 2 : 1);
  }
  std::string flat(path);
  std::replace_if(
      flat.begin(), flat.end(), [](char c) { return c == '/' || c == '\\'; }, '_');
  return flat;
}

std::string OutputNames::take(std::string_view base) {
  const std::string listable = kib::listable_name(base);
  if (listable.size() + suffix_.size() <= kLongestName &&
      taken_.insert(listable + suffix_).second) {
    return listable + suffix_;
  }
  for (int n = 1;; ++n) {
    std::string name = numbered(listable, n);
    if (taken_.insert(name).second) return name;
  }
}

// `base` with ~n before the suffix; one that would be too long keeps its extension after ~n
// and gives up the end of the rest.
std::string OutputNames::numbered(const std::string& base, int n) const {
  const std::string mark = "~" + std::to_string(n);
  if (base.size() + mark.size() + suffix_.size() <= kLongestName) return base + mark + suffix_;
  const std::size_t extension = extension_start(base);
  const std::string tail = mark + base.substr(extension) + suffix_;
  return std::string(cut(std::string_view(base).substr(0, extension), kLongestName - tail.size())) +
         tail;
}

}  // namespace kibrender
