// SPDX-License-Identifier: MIT
// DOS names: the 8.3 form and wildcard masks as find first / find next match them.
#pragma once

#include <string>
#include <string_view>

namespace kib {

// DOS compares names in ASCII upper case: a-z become A-Z, every other byte stays.
constexpr char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
inline std::string ascii_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ascii_upper(c);
  return upper;
}

// Whether `name` (NAME.EXT, or ".", "..") matches `mask` the DOS way: each of the name's two
// fields is compared with the mask's field, "*" filling the rest of its field with "?", "?"
// matching any one character or none at the field's end; letters match either case.
bool dos_mask_matches(std::string_view name, std::string_view mask);

// Splits a mask into its directory part (with "\" or "/" separators, possibly empty) and the
// pattern after the last separator.
struct MaskParts {
  std::string directory;
  std::string pattern;
};
MaskParts split_mask(std::string_view mask);

}  // namespace kib
