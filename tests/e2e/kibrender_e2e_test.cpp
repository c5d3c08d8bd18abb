// SPDX-License-Identifier: MIT
// kibrender's pictures in a real terminal: `cat` of --utf8 output in an 80 x 26 pane shows the
// page the viewer shows above the cursor's row, and the binary outputs will not go to a terminal.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "console/pc/cp437.h"
#include "console/pc/vga_palette.h"
#include "console/screen.h"
#include "e2e_support.h"

namespace kib::e2e {
namespace {

const std::string kKibrender = KIBRENDER_PATH;

class KibrenderE2e : public TerminalE2e {
 protected:
  TempDir dir_;
};

Colour rgb_of(int pc_colour) {
  const Rgb rgb = vga_rgb(pc_colour);
  return {Colour::Kind::kRgb, rgb.r << 16 | rgb.g << 8 | rgb.b};
}

// A cell of the text as the page holds it: the glyph, the colours (a blank shows only its
// background, and a trimmed black one the terminal's default), the blinking.
bool cell_shows(const ScreenCell& cell, std::uint8_t code, std::uint8_t attr) {
  const bool blank = code == 0 || code == ' ' || code == 0xFF;
  const int background = (attr >> 4) & 7;
  const bool background_shown = cell.background == rgb_of(background) ||
                                (background == 0 && cell.background.kind == Colour::Kind::kDefault);
  if (blank) return cell.glyph == " " && background_shown;
  return cell.glyph == cp437_utf8(code) && background_shown &&
         cell.foreground == rgb_of(attr & 15) && cell.blink == ((attr & 0x80) != 0);
}

bool shows_page(const Screen& screen, const std::uint8_t* page) {
  if (static_cast<int>(screen.rows.size()) < kScreenRows) return false;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      const int at = row * kRowBytes + col * 2;
      if (!cell_shows(screen.at(row, col), page[at], page[at + 1])) return false;
    }
  }
  return true;
}

// Forty colourful rows, some full width, some short, blinking cells, then a last row.
std::string tall_art() {
  std::string art;
  for (int row = 0; row < 40; ++row) {
    art += "\x1b[0;" + std::to_string(30 + row % 8) + ";" + std::to_string(40 + (row / 8) % 8) +
           (row % 3 == 0 ? ";1" : "") + (row % 5 == 0 ? ";5" : "") + "m";
    const int width = row % 4 == 0 ? 80 : 20 + row;
    for (int col = 0; col < width; ++col)
      art += static_cast<char>("\xb0\xb1\xb2\xdb\xdcKIB "[col % 9]);
    if (width < 80) art += "\x1b[0m\r\n";
  }
  return art + "\x1b[1;36mthe last row";
}

TEST_F(KibrenderE2e, CatOfUtf8ShowsTheViewersPage) {
  const std::string art = dir_.path() + "/TALL.ANS";
  std::ofstream(art, std::ios::binary) << tall_art();
  const CommandResult bin = run_command(shell_quote(kKibrender) + " --bin " + shell_quote(art));
  ASSERT_EQ(bin.status, 0);
  ASSERT_GE(bin.output.size(), static_cast<std::size_t>(kPageBytes));
  const auto* page =
      reinterpret_cast<const std::uint8_t*>(bin.output.data()) + bin.output.size() - kPageBytes;
  const std::string text = dir_.path() + "/TALL.txt";
  ASSERT_EQ(run_command(shell_quote(kKibrender) + " --utf8 -o " + shell_quote(text) + " " +
                        shell_quote(art))
                .status,
            0);
  // Every line ends with a newline, so the cursor takes the row below the picture's last one.
  TmuxSession pane("sh -c " + shell_quote("cat " + shell_quote(text) + "; exec sleep 60"), 80, 26,
                   dir_.path());
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return shows_page(s, page); })) << dump(pane);
}

TEST_F(KibrenderE2e, BinaryOutputsRefuseATerminal) {
  TmuxSession pane(interactive_shell(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
  const std::string k = shell_quote(kKibrender);
  pane.send_keys(shell_quote(k + " --png x; echo png=$?; " + k + " --bin x; echo bin=$?") +
                 " Enter");
  // The command line shows "bin=$?": the answer is the line below it.
  const auto screen = pane.wait_for([](const Screen& s) { return s.contains("bin=2"); });
  ASSERT_TRUE(screen) << dump(pane);
  EXPECT_TRUE(screen->contains("png=2")) << dump(pane);
  EXPECT_TRUE(screen->contains("kibrender: will not write a PNG image to a terminal"))
      << dump(pane);
}

}  // namespace
}  // namespace kib::e2e
