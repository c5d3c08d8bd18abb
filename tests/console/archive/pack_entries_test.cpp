// SPDX-License-Identifier: MIT
#include "console/archive/pack_entries.h"

#include <gtest/gtest.h>

namespace kib {
namespace {

// Runs a table of archive paths through is_listed_path and base_name, checking both on each row,
// so a path kept out of the listing still has its base name pinned. Either slash separates
// directories, and __MACOSX hides an entry only as a whole directory name.
TEST(PackEntries, WhichPathsAreListedUnderWhichBaseName) {
  const struct {
    const char* path;
    bool listed;
    const char* base;
  } cases[] = {
      {"logo.ans", true, "logo.ans"},
      {"group/1996/logo.ans", true, "logo.ans"},
      {"GROUP\\1996\\LOGO.ANS", true, "LOGO.ANS"},  // written on DOS
      {"mixed/dir\\logo.ans", true, "logo.ans"},
      {".hidden.ans", false, ".hidden.ans"},
      {"group/.DS_Store", false, ".DS_Store"},
      {"__MACOSX/group/._logo.ans", false, "._logo.ans"},
      {"__MACOSX/logo.ans", false, "logo.ans"},
      {"group/__MACOSX/logo.ans", false, "logo.ans"},
      {"__MACOSX.ans", true, "__MACOSX.ans"},
      {"group/", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_listed_path(c.path), c.listed) << c.path;
    EXPECT_EQ(base_name(c.path), c.base) << c.path;
  }
}

}  // namespace
}  // namespace kib
