// SPDX-License-Identifier: MIT
#include <cstdio>

#include "support/viewing.h"

namespace kib::test {

// Gives n rows counted from L001, each ended by CR LF; n below 1 gives an empty string.
std::string numbered_lines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "L%03d\r\n", i);
    text += line;
  }
  return text;
}

}  // namespace kib::test
