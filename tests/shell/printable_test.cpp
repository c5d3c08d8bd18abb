// SPDX-License-Identifier: MIT
#include "shell/printable.h"

#include <gtest/gtest.h>

namespace kib {
namespace {

TEST(PrintableName, ShowsWhatCouldActOnTheTerminalAsEscapes) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain name.ans", "plain name.ans"},
      {"caf\xC3\xA9 \xE2\x96\x88.ans", "caf\xC3\xA9 \xE2\x96\x88.ans"},  // UTF-8 stays
      {"\x1b[2Jgone", "\\e[2Jgone"},
      {"tab\there\nnew\x7f", "tab\\x09here\\x0anew\\x7f"},
      {"csi\x9b"
       "31m",
       "csi\\x9b31m"},  // a lone C1 byte
      {"csi\xC2\x9b"
       "31m",
       "csi\\u009b31m"},                   // a C1 control as UTF-8
      {"cut\xE2\x96", "cut\\xe2\\x96"},    // a sequence cut short
      {"over\xC0\xAF", "over\\xc0\\xaf"},  // an overlong form
      {"back\\slash", "back\\\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable_name(c.name), c.shown) << c.shown;
}

}  // namespace
}  // namespace kib
