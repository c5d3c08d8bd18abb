// SPDX-License-Identifier: MIT
#include "console/pc/dos_names.h"

#include <array>

namespace kib {
namespace {

// Reduces names and masks to two blank-padded fields of fixed width, so matching is one comparison
// position by position; split_mask separately cuts off the directory, which the matcher does not
// look for.
constexpr std::size_t kBaseChars = 8;
constexpr std::size_t kExtChars = 3;

// A name or mask as the two blank-padded fields that DOS compares: 8 + 3 characters.
using Fields = std::array<char, kBaseChars + kExtChars>;

void fill_field(Fields& fields, std::size_t at, std::size_t width, std::string_view part) {
  for (std::size_t i = 0; i < width; ++i) {
    // What is left of the field keeps the blanks from to_fields, which is why "?" also matches
    // past a name's end.
    if (i >= part.size()) break;
    if (part[i] == '*') {
      for (std::size_t j = i; j < width; ++j) fields[at + j] = '?';
      return;
    }
    fields[at + i] = ascii_upper(part[i]);
  }
}

Fields to_fields(std::string_view text) {
  Fields fields;
  fields.fill(' ');
  // Splitting at the first dot would leave both of these with empty fields.
  if (text == "." || text == "..") {
    fill_field(fields, 0, kBaseChars, text);
    return fields;
  }
  const std::size_t dot = text.find('.');
  fill_field(fields, 0, kBaseChars, text.substr(0, dot));
  // Without a dot the extension stays blank, so "*" matches only names that have no extension,
  // while "*.*" matches those with one too.
  if (dot != std::string_view::npos)
    fill_field(fields, kBaseChars, kExtChars, text.substr(dot + 1));
  return fields;
}

}  // namespace

bool dos_mask_matches(std::string_view name, std::string_view mask) {
  const Fields n = to_fields(name);
  const Fields m = to_fields(mask);
  for (std::size_t i = 0; i < n.size(); ++i) {
    if (m[i] != '?' && m[i] != n[i]) return false;
  }
  return true;
}

MaskParts split_mask(std::string_view mask) {
  const std::size_t last = mask.find_last_of("\\/");
  if (last == std::string_view::npos) return {"", std::string(mask)};
  // The separator stays on the directory: "A\B\*.C" gives "A/B/" and "*.C".
  std::string directory(mask.substr(0, last + 1));
  for (char& c : directory) {
    if (c == '\\') c = '/';
  }
  return {directory, std::string(mask.substr(last + 1))};
}

}  // namespace kib
