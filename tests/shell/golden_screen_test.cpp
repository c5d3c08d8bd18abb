// SPDX-License-Identifier: MIT
// Whole screens compared with golden files kept as readable text: 25 rows of glyphs, then 25
// rows of attributes (two hex digits a cell), so a failing diff shows the picture. Run with
// KIB_UPDATE_GOLDEN=1 to write the files anew after a deliberate change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/pc/cp437.h"
#include "support/session.h"

namespace kib {
namespace {

std::string screen_text(ConstPageView page) {
  std::string text;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      text += cp437_utf8(page[row * kRowBytes + col * 2]);
    }
    text += '\n';
  }
  text += '\n';
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", page[row * kRowBytes + col * 2 + 1]);
      text += hex;
    }
    text += '\n';
  }
  return text;
}

void expect_golden(ConstPageView page, const std::string& name) {
  const std::string path = std::string(KIB_GOLDEN_DIR) + "/" + name + ".txt";
  const std::string actual = screen_text(page);
  if (std::getenv("KIB_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "no golden screen " << path;
  std::stringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(actual, expected.str()) << "the screen differs from " << path;
}

TEST(GoldenScreen, StartScreenAndExitScreen) {
  test::Session s;
  s.machine().when_idle([&] {
    expect_golden(s.page(), "start_screen");
    s.machine().press(keys::kEscape);
  });
  EXPECT_EQ(s.run(), 0);
  expect_golden(s.page(), "exit_screen");
}

}  // namespace
}  // namespace kib
