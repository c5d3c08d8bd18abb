// SPDX-License-Identifier: MIT
#include "console/pc/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace kib {
namespace {

// Checks how host file names become distinct 8.3 names, in three stages: whether a name is already
// valid, what basis an invalid one is reduced to, and how a whole directory is numbered. Valid
// names count in either case and are claimed first; the other entries get their basis cut short to
// make room for a ~number tail. Callers pass host names in sorted order, since that order decides
// who gets which number.
TEST(ShortNames, KnowsAValidDosName) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"README.MD", true},    {"readme.md", true},    {"A", true},       {"ABCDEFGH.ABC", true},
      {"~1!#$%&'.()-", true}, {"ABCDEFGHI", false},   {"A.ABCD", false}, {"A.B.C", false},
      {"README.", false},     {".HIDDEN", false},     {"A B", false},    {"A+B", false},
      {"A[1]", false},        {"caf\xc3\xa9", false}, {"A\x01", false},  {"", false},
      {".", false},           {"..", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_short_name(c.name), c.valid) << c.name;
}

// Spaces and extra dots are dropped, while other characters DOS does not allow become "_". The
// extension starts at the last dot, unless that dot only leads the name, as in .profile. A base
// left with nothing becomes "_", so there is something to put a tail on.
TEST(ShortNames, FormsTheBasisOfAnAlias) {
  const struct {
    const char* host_name;
    const char* base;
    const char* extension;
  } cases[] = {
      {"very long picture name.ans", "VERYLONG", "ANS"},
      {"a.b.c.ans", "ABC", "ANS"},
      {".hidden.ans", "HIDDEN", "ANS"},
      {".profile", "PROFILE", ""},
      {"picture.jpeg", "PICTURE", "JPE"},
      {"name with.dots.tar.gz", "NAMEWITH", "GZ"},
      {"a+b,c;d=e[f]g", "A_B_C_D_", ""},
      {"caf\xc3\xa9.ans", "CAF_", "ANS"},         // one character, one "_"
      {"\xff\xfe art.ans", "__ART", "ANS"},       // two stray bytes, two
      {"x.\xe2\x82\xac\xe2\x82\xac", "X", "__"},  // euro signs in the extension
      {"...", "_", ""},
      {"   ", "_", ""},
      {"README.", "README", ""},
  };
  for (const auto& c : cases) {
    const ShortBasis basis = short_basis(c.host_name);
    EXPECT_EQ(basis.base, c.base) << c.host_name;
    EXPECT_EQ(basis.extension, c.extension) << c.host_name;
  }
}

TEST(ShortNames, NamesEveryEntryOfADirectoryDistinctly) {
  using Names = std::vector<std::string>;
  const struct {
    // Both lists run in step: the DOS name at an index belongs to the host name at that index.
    Names sorted_host_names;
    // An invalid host name gets a tail even when its basis is free, as a.b.c.ans does. Of valid
    // names that differ only in case, the first keeps the plain form.
    Names dos_names;
  } cases[] = {
      {{"Case.ANS", "README.md", "a.b.c.ans", "case.ans", "very long picture name.ans"},
       {"CASE.ANS", "README.MD", "ABC~1.ANS", "CASE~1.ANS", "VERYLO~1.ANS"}},
      {{"long file one.ans", "long file two.ans"}, {"LONGFI~1.ANS", "LONGFI~2.ANS"}},
      // A real name that looks like an alias keeps it, whichever sorts first.
      {{"LONG FILE.ANS", "LONGFI~1.ANS"}, {"LONGFI~2.ANS", "LONGFI~1.ANS"}},
      {{"LONGFI~1.ANS", "long file.ans"}, {"LONGFI~1.ANS", "LONGFI~2.ANS"}},
      {{"ABC", "Abc", "abc"}, {"ABC", "ABC~1", "ABC~2"}},
      {{"README", "README."}, {"README", "README~1"}},
      {{".hidden.ans", ".profile"}, {"HIDDEN~1.ANS", "PROFIL~1"}},
      {{"   ", "..."}, {"_~1", "_~2"}},
      {{"a+b.ans", "a_b.ans"}, {"A_B~1.ANS", "A_B.ANS"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(assign_dos_names(c.sorted_host_names), c.dos_names) << c.sorted_host_names[0];
  }
}

TEST(ShortNames, LongerTailsShortenTheBasis) {
  std::vector<std::string> host_names;
  for (int n = 1; n <= 11; ++n) host_names.push_back("picture " + std::to_string(100 + n));
  const std::vector<std::string> names = assign_dos_names(host_names);
  EXPECT_EQ(names[0], "PICTUR~1");
  EXPECT_EQ(names[8], "PICTUR~9");
  // Base and tail share eight characters: ~9 leaves six for the base, ~10 only five.
  EXPECT_EQ(names[9], "PICTU~10");
  EXPECT_EQ(names[10], "PICTU~11");
}

TEST(ShortNames, ThousandsOnOneBasisStayDistinctValidNames) {
  std::vector<std::string> host_names;
  for (int n = 0; n < 12000; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "same name %05d.ans", n);
    host_names.emplace_back(name);
  }
  // Upper case sorts before lower case, so this name comes first and the aliases start at index 1.
  host_names.emplace_back("SAMEN~10.ANS");  // a real name in the way of the sequence
  std::sort(host_names.begin(), host_names.end());
  const std::vector<std::string> names = assign_dos_names(host_names);
  const std::set<std::string> distinct(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), names.size());
  for (const std::string& name : names) {
    EXPECT_TRUE(is_short_name(name)) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".ANS");
  }
  EXPECT_EQ(names.front(), "SAMEN~10.ANS");
  EXPECT_EQ(names[10], "SAMEN~11.ANS");  // the tenth alias went past the real name
}

TEST(ShortNames, BasesWithACommonStartShareOneCountOfTails) {
  // Scanner output: every basis differs, every alias is cut back to the same few characters.
  std::vector<std::string> host_names;
  // The first eight characters are all digits, so no two bases are equal and only their shortened
  // forms collide.
  for (int n = 0; n < 30'000; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "%08d_scan.ans", n);
    host_names.emplace_back(name);
  }
  NamingWork work;
  const std::vector<std::string> names = assign_dos_names(host_names, work);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(names[0], "000000~1.ANS");
  EXPECT_EQ(names[9], "00000~10.ANS");
  // Shorter tails run out first: 300 six-digit starts take 9 each, 30 five-digit starts 90 each, 3
  // four-digit starts 900 each, and the one three-digit start 9,000. That names 17,100 files; the
  // other 12,900 count from 10000 to 22899.
  EXPECT_EQ(names.back(), "00~22899.ANS");
  // Linear work: about one alias tried per name, not one per alias taken before it.
  EXPECT_LE(work.aliases_tried, 2 * host_names.size());
}

}  // namespace
}  // namespace kib
