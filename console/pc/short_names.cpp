// SPDX-License-Identifier: MIT
#include "console/pc/short_names.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "console/pc/dos_names.h"

namespace kib {
namespace {

constexpr std::size_t kBaseChars = 8;
constexpr std::size_t kExtChars = 3;
constexpr std::size_t kTailDigits = 6;  // "~999999" leaves one character of the basis

// Every byte that cannot stand in a DOS name: controls, space, DEL, bytes outside ASCII, and
// the punctuation DOS reserves (the dot only separates the two parts).
constexpr std::array<bool, 256> kForbidden = [] {
  std::array<bool, 256> forbidden{};
  for (std::size_t c = 0; c < forbidden.size(); ++c) forbidden[c] = c < 0x21 || c > 0x7E;
  for (const char c : std::string_view("\"*+,./:;<=>?[\\]|")) {
    forbidden[static_cast<unsigned char>(c)] = true;
  }
  return forbidden;
}();

bool is_forbidden(unsigned char c) {
  return kForbidden[c];
}

bool is_field(std::string_view field, std::size_t width) {
  if (field.empty() || field.size() > width) return false;
  for (const char c : field) {
    if (is_forbidden(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// Turns host bytes into basis characters one at a time. A byte outside ASCII starts a "_";
// the continuation bytes that follow it belong to the same character and add nothing.
class BasisCharacters {
 public:
  std::optional<char> next(unsigned char c) {
    const bool continues = c >= 0x80 && c < 0xC0 && after_high_;
    after_high_ = c >= 0x80;
    if (continues) return std::nullopt;
    if (c == ' ' || c == '.') return std::nullopt;
    if (is_forbidden(c)) return '_';
    return ascii_upper(static_cast<char>(c));
  }

 private:
  bool after_high_ = false;
};

void append_basis(std::string& field, std::size_t width, std::string_view part,
                  BasisCharacters& characters) {
  for (const char c : part) {
    const std::optional<char> basis = characters.next(static_cast<unsigned char>(c));
    if (basis && field.size() < width) field += *basis;
  }
}

// Tails of one width: "~1" to "~9" are width 1, "~10" to "~99" width 2, and so on.
unsigned first_tail_of_width(std::size_t width) {
  unsigned first = 1;
  for (std::size_t w = 1; w < width; ++w) first *= 10;
  return first;
}

// The aliases that share their characters before the tail: the basis's first part cut to
// leave room for a tail of `width` digits, the extension and the width. Different bases with
// a common start meet here ("00001234_scan.ans" and "00001235_scan.ans" both give 000012~n).
std::string alias_family(const ShortBasis& basis, std::size_t width) {
  std::string family = basis.base.substr(0, kBaseChars - 1 - width);
  family.append(1, '.').append(basis.extension).append(1, static_cast<char>('0' + width));
  return family;
}

std::string with_tail(const ShortBasis& basis, std::size_t width, unsigned n) {
  std::string name = basis.base.substr(0, kBaseChars - 1 - width);
  name.append(1, '~').append(std::to_string(n));
  if (!basis.extension.empty()) name.append(1, '.').append(basis.extension);
  return name;
}

}  // namespace

bool is_short_name(std::string_view host_name) {
  const std::size_t dot = host_name.find('.');
  if (dot == std::string_view::npos) return is_field(host_name, kBaseChars);
  return is_field(host_name.substr(0, dot), kBaseChars) &&
         is_field(host_name.substr(dot + 1), kExtChars);
}

ShortBasis short_basis(std::string_view host_name) {
  const std::size_t start = std::min(host_name.find_first_not_of('.'), host_name.size());
  const std::string_view name = host_name.substr(start);
  const std::size_t last_dot = std::min(name.rfind('.'), name.size());
  BasisCharacters characters;
  ShortBasis basis;
  append_basis(basis.base, kBaseChars, name.substr(0, last_dot), characters);
  if (last_dot < name.size()) {
    append_basis(basis.extension, kExtChars, name.substr(last_dot + 1), characters);
  }
  if (basis.base.empty()) basis.base.push_back('_');
  return basis;
}

std::vector<std::string> assign_dos_names(const std::vector<std::string>& sorted_host_names) {
  NamingWork work;
  return assign_dos_names(sorted_host_names, work);
}

std::vector<std::string> assign_dos_names(const std::vector<std::string>& sorted_host_names,
                                          NamingWork& work) {
  std::vector<std::string> names(sorted_host_names.size());
  std::unordered_set<std::string> taken;
  taken.reserve(sorted_host_names.size());
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (!is_short_name(sorted_host_names[k])) continue;
    std::string name = ascii_upper(sorted_host_names[k]);
    if (taken.insert(name).second) names[k] = std::move(name);
  }
  // The highest tail tried in each family of aliases. Every tail of the family up to it is
  // taken (by an alias, or by a real name met on the way), so the next alias of the family
  // starts above it: a family of thousands costs thousands of look-ups, however many bases
  // share it.
  std::unordered_map<std::string, unsigned> last_tail;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (!names[k].empty()) continue;
    const ShortBasis basis = short_basis(sorted_host_names[k]);
    for (std::size_t width = 1; width <= kTailDigits && names[k].empty(); ++width) {
      const unsigned first = first_tail_of_width(width);
      const unsigned last = first * 10 - 1;
      unsigned& tail = last_tail.try_emplace(alias_family(basis, width), first - 1).first->second;
      while (tail < last) {
        ++work.aliases_tried;
        std::string name = with_tail(basis, width, ++tail);
        if (taken.insert(name).second) {
          names[k] = std::move(name);
          break;
        }
      }
    }
  }
  return names;
}

}  // namespace kib
