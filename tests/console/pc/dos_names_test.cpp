// SPDX-License-Identifier: MIT
#include "console/pc/dos_names.h"

#include <gtest/gtest.h>

namespace kib {
namespace {

// Checks how a DOS mask matches a name and how a path is split from its mask. Name and extension
// are matched as separate fields, without regard to case.
struct MaskCase {
  const char* name;
  const char* mask;
  bool matches;
};

TEST(DosMask, MatchesTheWayFindFirstDoes) {
  const MaskCase cases[] = {
      {"ART.ANS", "*.*", true},
      {"README", "*.*", true},
      {"..", "*.*", true},
      {"ART.ANS", "*.ANS", true},
      {"ART.ANS", "*.ans", true},
      {"art.ans", "ART.ANS", true},
      {"ART.ANS", "*.TXT", false},
      {"ART.ANS", "A?T.*", true},
      {"AT.ANS", "A?T.*", false},
      {"AR.ANS", "AR??.ANS", true},
      {"ART.AN", "ART.AN?", true},
      {"README", "*", true},
      {"ART.ANS", "*", false},
      {"ABCDEFGH.ANS", "ABCD*.ANS", true},
      {"ABCDEFGH.ANS", "ABCD*X.ANS", true},  // "*" fills the field: the X is never looked at
      {"ART.ANS", "B*.*", false},
      {".", "*.*", true},
  };
  for (const MaskCase& c : cases) {
    EXPECT_EQ(dos_mask_matches(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
  }
}

// The directory part keeps its last separator, so a pattern can be appended directly.
TEST(DosMask, SplitsTheDirectoryWithEitherSeparator) {
  EXPECT_EQ(split_mask("*.*").directory, "");
  EXPECT_EQ(split_mask("*.*").pattern, "*.*");
  EXPECT_EQ(split_mask("ART\\SUB\\*.ANS").directory, "ART/SUB/");
  EXPECT_EQ(split_mask("ART/SUB/*.ANS").pattern, "*.ANS");
}

}  // namespace
}  // namespace kib
