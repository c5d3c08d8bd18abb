// SPDX-License-Identifier: MIT
// The names of --outdir's outputs: safe to list, short enough for the file system, and unique
// in the run.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace kibrender {

// The longest file name the file systems kibrender writes to take, in bytes.
inline constexpr std::size_t kLongestName = 255;

// A path in a pack or below a folder as one file name: separators ("/" or "\") as "_",
// without the "./" or "/" that some packers put in front of every path.
std::string flat_name(std::string_view path);

class OutputNames {
 public:
  // Names end in `suffix` (".png", ".txt").
  explicit OutputNames(std::string suffix) : suffix_(std::move(suffix)) {}

  // The name of the next output, `base` followed by the suffix: every control character and
  // every byte outside valid UTF-8 is "_"; a name taken before in the run gets ~1, ~2 ...
  // before the suffix; a name over kLongestName bytes is cut, keeping its own extension and
  // the suffix, and gets ~N before them.
  std::string take(std::string_view base);

 private:
  std::string numbered(const std::string& base, int n) const;

  std::string suffix_;
  std::set<std::string> taken_;
};

}  // namespace kibrender
