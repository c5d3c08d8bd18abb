// SPDX-License-Identifier: MIT
// DOS names for host names: the 8.3 name a host entry is listed and opened by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kib {

// Whether a host name already is a valid DOS name, apart from letter case: one to eight
// characters, optionally a dot and one to three more, none of them a space, a control
// character, a byte outside ASCII or one of " * + , / : ; < = > ? [ \ ] |.
bool is_short_name(std::string_view host_name);

// The DOS names of one directory's entries, given their host names sorted in byte order
// ("." and ".." left out). Entry k's DOS name is element k; all are distinct and upper case.
//
// The names are a function of the set of host names alone, so a directory lists the same way
// every time:
// 1. Every host name that is a valid DOS name takes its upper-case form, in sorted order, unless
//    an earlier name took it already (of "CASE.ANS", "Case.ANS" and "case.ans" only the first
//    keeps the plain name). A real 8.3 name is therefore never displaced by an alias.
// 2. Every other entry, in sorted order, gets an alias: the basis name (see short_basis) with a
//    numeric tail "~1", "~2", ... cutting the basis's first part short where it must to stay
//    within eight characters, the first such name not yet taken.
// An entry for which no free alias exists (a million clashes on one basis) gets an empty name.
std::vector<std::string> assign_dos_names(const std::vector<std::string>& sorted_host_names);

// What naming a directory cost: every alias tried, whether it was free or not.
struct NamingWork {
  std::size_t aliases_tried = 0;
};
std::vector<std::string> assign_dos_names(const std::vector<std::string>& sorted_host_names,
                                          NamingWork& work);

// The basis of an alias, as long-name file systems form it: letters upper-cased; spaces and
// every dot but the last left out (leading dots too); characters DOS forbids, control
// characters and each character outside ASCII (a UTF-8 sequence, or a stray byte) as "_";
// the first eight characters of what precedes the last dot, and the first three of what
// follows it. "very long picture name.ans" gives "VERYLONG.ANS", "a.b.c.ans" "ABC.ANS",
// ".hidden" "HIDDEN". A name left with nothing before the extension gets "_" there.
struct ShortBasis {
  std::string base;       // 1 to 8 characters
  std::string extension;  // 0 to 3 characters
};
ShortBasis short_basis(std::string_view host_name);

}  // namespace kib
