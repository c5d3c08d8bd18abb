// SPDX-License-Identifier: MIT
// kibview in a real terminal: tmux runs it at 80 x 25 and the pane must show, cell for cell,
// the page the same program draws on the in-memory machine after the same keys, and, for a
// viewed file, the picture kibrender gives for it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/host/host_files.h"
#include "console/memory/memory_console.h"
#include "console/pc/cp437.h"
#include "console/terminal/colour.h"
#include "e2e_support.h"
#include "shell/shell.h"
#include "support/pack_writer.h"
#include "support/sauce_bytes.h"

namespace kib::e2e {
namespace {

const std::string kKibview = KIBVIEW_PATH;
const std::string kKibrender = KIBRENDER_PATH;

struct Snapshot {};

// The page the program shows once it has waited for each key in turn and waits again.
TextPage page_after(const std::vector<KeyWord>& keys) {
  MemoryConsole machine({}, std::make_unique<HostFiles>());
  for (const KeyWord key : keys) machine.when_idle_press(key);
  TextPage seen{};
  machine.when_idle([&] {
    seen = machine.page();
    throw Snapshot{};
  });
  Console console = machine.console();
  auto program = std::make_unique<Program>(console);
  try {
    run_program(*program);
    seen = machine.page();  // the program ended: its last page
  } catch (const Snapshot&) {
  }
  return seen;
}

Colour rgb_of(int pc_colour) {
  const Rgb rgb = vga_rgb(pc_colour);
  return {Colour::Kind::kRgb, rgb.r << 16 | rgb.g << 8 | rgb.b};
}

// A cell as the terminal shows it is the page's: glyph and colours; a blinking cell may be in
// either phase.
bool cell_matches(const ScreenCell& cell, std::uint8_t code, std::uint8_t attr) {
  if (cell.background != rgb_of(terminal::background_of(attr))) return false;
  const bool shown =
      cell.glyph == cp437_utf8(code) && cell.foreground == rgb_of(terminal::foreground_of(attr));
  return shown || (terminal::blinks(attr) && cell.glyph == " ");
}

bool shows_page(const Screen& screen, const std::uint8_t* page, int rows = kScreenRows) {
  if (static_cast<int>(screen.rows.size()) < rows) return false;
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) {
      const int at = row * kRowBytes + col * 2;
      if (!cell_matches(screen.at(row, col), page[at], page[at + 1])) return false;
    }
  }
  return true;
}

std::string describe(const std::uint8_t* page) {
  std::string out = "\n--- expected ---\n";
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenCols; ++col) out += cp437_utf8(page[row * kRowBytes + col * 2]);
    out += "|\n";
  }
  return out;
}

// A file of our own: colours, bright and blinking text, every glyph of 01h-1Fh and the line
// and block characters, and more lines than the screen holds.
std::string sample_art() {
  std::string art = "\x1b[2J\x1b[1;33;44mkibview end to end\x1b[0m\r\n";
  for (int line = 0; line < 40; ++line) {
    art +=
        "\x1b[" + std::to_string(30 + line % 8) + ";" + std::to_string(40 + (line + 3) % 8) + "m";
    for (int c = 0; c < 30; ++c) art += static_cast<char>(0xB0 + (line + c) % 48);
    art += "\x1b[0;5;35mblink\x1b[0m line " + std::to_string(line) + "\r\n";
  }
  art += "\x1b[1;37;41m";
  for (int c = 1; c < 32; ++c) {
    if (c != 13 && c != 26 && c != 27) art += static_cast<char>(c);
  }
  art += "\x7f\x1b[0m\r\nThe end.";
  return art;
}

class KibviewE2e : public TerminalE2e {
 protected:
  void SetUp() override {
    TerminalE2e::SetUp();
    if (IsSkipped()) return;
    std::ofstream(dir_.path() + "/ART.ANS", std::ios::binary) << sample_art();
    // The in-memory machine's files are the host's, seen from the same directory.
    std::filesystem::current_path(dir_.path());
  }

  std::string viewer() const { return with_terminal(kKibview); }

  // Sends each key in turn and waits until the pane shows what the in-memory machine shows
  // after the keys so far.
  void press_and_expect(TmuxSession& pane, std::vector<KeyWord>& so_far, const std::string& key,
                        KeyWord word) {
    pane.send_keys(key);
    so_far.push_back(word);
    const TextPage expected = page_after(so_far);
    EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return shows_page(s, expected.data()); }))
        << "after " << key << describe(expected.data()) << dump(pane);
  }

  TempDir dir_;
};

TEST_F(KibviewE2e, TitlePictureAndMenuAtTheirCellsInTheirColours) {
  TmuxSession pane(viewer(), 80, 25, dir_.path());
  const TextPage expected = page_after({});
  const auto screen =
      pane.wait_for([&](const Screen& s) { return shows_page(s, expected.data()); });
  ASSERT_TRUE(screen) << describe(expected.data()) << dump(pane);
  EXPECT_EQ(screen->text(0, 25, 1), "╔");
  EXPECT_EQ(screen->text(4, 49, 1), "╝");
  EXPECT_EQ(screen->text(1, 27, 21), "Look at some Kib! art");
  EXPECT_EQ(screen->at(1, 27).background, rgb_of(7)) << "the bar";
  EXPECT_EQ(screen->at(1, 27).foreground, rgb_of(0));
  EXPECT_EQ(screen->at(0, 25).foreground, rgb_of(15)) << "the frame";
  EXPECT_EQ(pane.query("#{cursor_flag}"), "0") << "the cursor is hidden";
}

TEST_F(KibviewE2e, KeysMoveTheBarAndChoose) {
  TmuxSession pane(viewer(), 80, 25, dir_.path());
  std::vector<KeyWord> keys;
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  press_and_expect(pane, keys, "Down", kib::keys::kDown);
  press_and_expect(pane, keys, "Enter", kib::keys::kEnter);  // page pause on
  press_and_expect(pane, keys, "End", kib::keys::kEnd);
  press_and_expect(pane, keys, "Enter", kib::keys::kEnter);  // display speed 1
  press_and_expect(pane, keys, "Up", kib::keys::kUp);
  press_and_expect(pane, keys, "l", key_word(0x26, 'l'));      // the first item's letter
  press_and_expect(pane, keys, "Enter", kib::keys::kEnter);    // the file list
  press_and_expect(pane, keys, "Escape", kib::keys::kEscape);  // back to the menu
  EXPECT_TRUE(pane.screen().contains("[√]     Page pause"));
}

TEST_F(KibviewE2e, MouseMovesTheBarAndAClickChooses) {
  TmuxSession pane(viewer(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  pane.send_bytes(sgr_mouse(35, 40, 10, 'M'));  // where the mouse is
  pane.send_bytes(sgr_mouse(35, 40, 11, 'M'));  // one row down: Down
  const TextPage moved = page_after({kib::keys::kDown});
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return shows_page(s, moved.data()); }))
      << describe(moved.data()) << dump(pane);
  pane.send_bytes(sgr_mouse(0, 40, 11, 'M'));
  pane.send_bytes(sgr_mouse(0, 40, 11, 'm'));  // a click chooses the item under the bar
  const TextPage chosen = page_after({kib::keys::kDown, kib::keys::kEnter});
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return shows_page(s, chosen.data()); }))
      << describe(chosen.data()) << dump(pane);
  EXPECT_TRUE(pane.screen().contains("[√]     Page pause"));
}

TEST_F(KibviewE2e, CtrlZIsAKeyThatDoesNotSuspend) {
  // From a shell with job control, which a suspended program would hand the terminal back to.
  TmuxSession pane(interactive_shell(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
  pane.send_keys(shell_quote(kKibview) + " Enter");
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  // Keys are read in turn: the list after Enter shows that Ctrl-Z before it was read too.
  pane.send_keys("C-z Enter");
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("ART.ANS"); })) << dump(pane);
  EXPECT_EQ(pane.query("#{alternate_on}"), "1");
  EXPECT_FALSE(pane.screen().contains("Stopped")) << dump(pane);
}

TEST_F(KibviewE2e, AViewedFileIsWhatKibrenderDraws) {
  const CommandResult rendered =
      run_command(shell_quote(kKibrender) + " --bin " + shell_quote(dir_.path() + "/ART.ANS"));
  ASSERT_EQ(rendered.status, 0);
  ASSERT_GE(rendered.output.size(), static_cast<std::size_t>(kPageBytes));
  const auto* page = reinterpret_cast<const std::uint8_t*>(rendered.output.data()) +
                     rendered.output.size() - kPageBytes;
  TmuxSession pane(viewer(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("ART.ANS"); })) << dump(pane);
  pane.send_keys("Enter");
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return shows_page(s, page); }))
      << describe(page) << dump(pane);
  // Blinking text comes and goes, drawn by the program whatever the terminal does with blink.
  int blinking = 0;
  while (blinking < kScreenRows * kScreenCols &&
         !(terminal::blinks(page[blinking * 2 + 1]) && page[blinking * 2] != ' ')) {
    ++blinking;
  }
  ASSERT_LT(blinking, kScreenRows * kScreenCols) << "the sample has blinking text";
  const std::string glyph(cp437_utf8(page[blinking * 2]));
  const int row = blinking / kScreenCols;
  const int col = blinking % kScreenCols;
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return s.at(row, col).glyph == " "; }));
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return s.at(row, col).glyph == glyph; }));
  EXPECT_FALSE(pane.screen().at(row, col).blink) << "never the terminal's own blink";
}

TEST_F(KibviewE2e, AnICEFileShowsBrightBackgroundsWithoutBlinkingAndTheNextFileBlinks) {
  // Light grey on red with bit 7: bright red behind it under iCE colours, blinking otherwise.
  const std::string art = "\x1b[0;5;41mXXXXXXXXXX\x1b[0m";
  test::SauceFields ice;
  ice.flags = 0x01;
  std::ofstream(dir_.path() + "/ICE.ANS", std::ios::binary)
      << art + "\x1a" + test::sauce_record(ice);
  std::ofstream(dir_.path() + "/BLINK.ANS", std::ios::binary) << art;
  TmuxSession pane(viewer(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("ICE.ANS"); })) << dump(pane);
  pane.send_keys("i Enter");
  const auto bright = [](const Screen& s) {
    return s.at(0, 0).glyph == "X" && s.at(0, 0).background == rgb_of(12) &&
           s.at(0, 0).foreground == rgb_of(7) && s.text(0, 10, 10) == std::string(10, ' ');
  };
  ASSERT_TRUE(pane.wait_for(bright)) << dump(pane);
  // Several blink phases go by and the cells stay as they are.
  for (int look = 0; look < 10; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(110));
    const Screen s = pane.screen();
    ASSERT_TRUE(bright(s)) << "look " << look << dump(pane);
    ASSERT_FALSE(s.at(0, 0).blink) << "never the terminal's own blink";
  }
  pane.send_keys("Escape");
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("BLINK.ANS"); })) << dump(pane);
  pane.send_keys("b Enter");
  const auto phase = [](const std::string& glyph) {
    return [glyph](const Screen& s) {
      return s.at(0, 0).glyph == glyph && s.at(0, 0).background == rgb_of(4) &&
             s.text(0, 1, 9) == std::string(9, glyph[0]);
    };
  };
  EXPECT_TRUE(pane.wait_for(phase(" "))) << dump(pane);
  EXPECT_TRUE(pane.wait_for(phase("X"))) << dump(pane);
  EXPECT_TRUE(pane.wait_for(phase(" "))) << dump(pane);
}

// Today's editors' colours: xterm's 24-bit and 256-colour forms and PabloDraw's, beside a
// classic colour, with COLORTERM=truecolor. The pane shows each cell's exact colours.
TEST_F(KibviewE2e, ATrueColourFileShowsItsExactColours) {
  const std::string art =
      "\x1b[38;2;250;128;7;48;2;3;60;90mAB\x1b[0m"
      "\x1b[38;5;196;48;5;232mC\x1b[0m"
      "\x1b[1;12;34;56t\x1b[0;200;100;50tD\x1b[0;31mE\n"
      "\x1b[97;104mF\x1b]8;;https://example.org\x1b\\link\x1b]8;;\x1b\\\x1b[0m";
  std::ofstream(dir_.path() + "/TRUE.ANS", std::ios::binary) << art;
  TmuxSession pane(viewer(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("TRUE.ANS"); })) << dump(pane);
  pane.send_keys("t Enter");
  const auto own = [](int rgb) { return Colour{Colour::Kind::kRgb, rgb}; };
  const auto shows = [&](const Screen& s) {
    const auto is = [&](int row, int col, const char* glyph, Colour fg, Colour bg) {
      const ScreenCell& cell = s.at(row, col);
      return cell.glyph == glyph && cell.foreground == fg && cell.background == bg;
    };
    return is(0, 0, "A", own(0xFA8007), own(0x033C5A)) &&
           is(0, 1, "B", own(0xFA8007), own(0x033C5A)) &&
           is(0, 2, "C", own(0xFF0000), own(0x080808)) &&
           is(0, 3, "D", own(0x0C2238), own(0xC86432)) && is(0, 4, "E", rgb_of(4), rgb_of(0)) &&
           is(1, 0, "F", rgb_of(15), own(0x5555FF)) && s.text(1, 1, 4) == "link";
  };
  EXPECT_TRUE(pane.wait_for(shows)) << dump(pane);
}

// An XBin with a palette of its own, in non-blink mode: colour k is (4k + 3, 255 - 8k, 16k) in
// 8 bits, given as the VGA's six. The pane shows each cell in its attribute's colours from that
// palette, exactly, bright backgrounds among them.
TEST_F(KibviewE2e, AnXBinShowsItsCellsInItsOwnPalettesExactColours) {
  const auto six_bits = [](int k) {
    return std::array<int, 3>{(4 * k + 3) >> 2, (255 - 8 * k) >> 2, (16 * k) >> 2};
  };
  const auto palette_rgb = [&](int k) {
    int rgb = 0;
    for (const int v : six_bits(k)) rgb = rgb << 8 | (v << 2 | v >> 4);
    return Colour{Colour::Kind::kRgb, rgb};
  };
  std::string xbin("XBIN\x1a\x04\0\x02\0\x10\x09", 11);  // 4 x 2, palette, non-blink
  for (int k = 0; k < 16; ++k) {
    for (const int v : six_bits(k)) xbin += static_cast<char>(v);
  }
  const unsigned char cells[2][4][2] = {{{'P', 0x1E}, {'A', 0x4F}, {'L', 0xC3}, {0xDB, 0x07}},
                                        {{'x', 0x70}, {'b', 0xF0}, {0xB1, 0x2A}, {'!', 0x95}}};
  for (const auto& row : cells) {
    for (const auto& cell : row)
      xbin += std::string{static_cast<char>(cell[0]), static_cast<char>(cell[1])};
  }
  std::ofstream(dir_.path() + "/PAL.XB", std::ios::binary) << xbin;
  TmuxSession pane(viewer(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("PAL.XB"); })) << dump(pane);
  pane.send_keys("p Enter");
  const auto shows = [&](const Screen& s) {
    for (int row = 0; row < 2; ++row) {
      for (int col = 0; col < 4; ++col) {
        const ScreenCell& cell = s.at(row, col);
        const std::uint8_t attr = cells[row][col][1];
        if (cell.glyph != cp437_utf8(cells[row][col][0]) ||
            cell.foreground != palette_rgb(attr & 0x0F) ||
            cell.background != palette_rgb(attr >> 4)) {
          return false;
        }
      }
    }
    return true;
  };
  EXPECT_TRUE(pane.wait_for(shows)) << dump(pane);
}

// A 160-column picture of 24 rows, every cell in a true colour of its own, with the SAUCE record
// that makes it wide; cell (row, col) shows wide_glyph and wide_colours.
char wide_glyph(int row, int col) {
  return static_cast<char>('A' + (row * 7 + col) % 26);
}
std::pair<int, int> wide_colours(int row, int col) {
  return {(col * 3 % 256) << 16 | (row * 10) << 8 | (255 - col % 256),
          (row * 9) << 16 | (col % 128) << 8 | 40};
}
std::string wide_true_colour_art() {
  std::string art;
  for (int row = 0; row < 24; ++row) {
    for (int col = 0; col < 160; ++col) {
      const auto [fg, bg] = wide_colours(row, col);
      art += "\x1b[38;2;" + std::to_string(fg >> 16) + ";" + std::to_string(fg >> 8 & 255) + ";" +
             std::to_string(fg & 255) + ";48;2;" + std::to_string(bg >> 16) + ";" +
             std::to_string(bg >> 8 & 255) + ";" + std::to_string(bg & 255) + "m" +
             wide_glyph(row, col);
    }
  }
  test::SauceFields f;
  f.tinfo = {160, 24, 0, 0};
  return art + "\x1b[0m\x1a" + test::sauce_record(f);
}

// Whether the pane shows page columns `first` on of the wide picture from pane column `left`,
// `count` of them, every cell in its glyph and exact colours.
bool shows_wide_columns(const Screen& s, int first, int left, int count) {
  if (s.rows.size() < 24) return false;
  for (int row = 0; row < 24; ++row) {
    for (int i = 0; i < count; ++i) {
      const int col = first + i;
      const auto [fg, bg] = wide_colours(row, col);
      const ScreenCell& cell = s.at(row, left + i);
      if (cell.glyph != std::string(1, wide_glyph(row, col)) ||
          cell.foreground != Colour{Colour::Kind::kRgb, fg} ||
          cell.background != Colour{Colour::Kind::kRgb, bg}) {
        return false;
      }
    }
  }
  return true;
}

// The column of the pane at which `text` first shows, or -1.
int column_of(const Screen& s, const std::string& text) {
  for (std::size_t row = 0; row < s.rows.size(); ++row) {
    const std::size_t at = s.text(static_cast<int>(row)).find(text);
    if (at != std::string::npos) return static_cast<int>(at);
  }
  return -1;
}

// A picture taller than the page is placed row after row from bytes read before, so nothing is
// read between its rows: the terminal does not take that for waiting and rest at each row (8,000
// rests would outlast the wait below). Its last row shows, and the end-of-file wait follows.
TEST_F(KibviewE2e, ATallPictureReachesItsLastRowWithoutRestingAtEachRow) {
  constexpr int kRows = 8000;
  std::string xbin("XBIN\x1a\x50\0", 7);  // 80 columns
  xbin += {static_cast<char>(kRows & 0xFF), static_cast<char>(kRows >> 8), 0x10, 0x04};
  for (int row = 0; row < kRows - 1; ++row) {
    // 64 cells and 16 cells of one glyph and attribute each.
    xbin += {static_cast<char>(0xFF), static_cast<char>(0xB1), static_cast<char>(row % 7 + 1)};
    xbin += {static_cast<char>(0xCF), static_cast<char>(0xDB), 0x1E};
  }
  const std::string last = "LAST ROW";
  xbin += static_cast<char>(last.size() - 1);  // raw pairs
  for (const char glyph : last) xbin += {glyph, 0x0F};
  xbin += {static_cast<char>(0xC0 | (80 - 8 - 1)), ' ', 0x07};
  std::ofstream(dir_.path() + "/TALL.XB", std::ios::binary) << xbin;
  TmuxSession pane(with_terminal(kKibview) + " TALL.XB", 80, 25, dir_.path());
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return s.text(24, 0, 8) == last; }))
      << dump(pane);
}

// In a terminal of 170 columns the 160-column page shows whole, centred, every cell exact;
// the file list then comes back as 80 columns, where it was before.
TEST_F(KibviewE2e, AWideTrueColourFileShowsWholeWhereItFits) {
  std::ofstream(dir_.path() + "/WIDE.ANS", std::ios::binary) << wide_true_colour_art();
  TmuxSession pane(viewer(), 170, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  pane.send_keys("Enter");
  const auto listed = pane.wait_for([](const Screen& s) { return s.contains("WIDE.ANS"); });
  ASSERT_TRUE(listed) << dump(pane);
  const int list_column = column_of(*listed, "WIDE.ANS");
  pane.send_keys("w Enter");
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return shows_wide_columns(s, 0, 5, 160); }))
      << dump(pane);
  pane.send_keys("Right");  // the page is shown whole: the key ends the wait
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) {
    return s.contains("WIDE.ANS") && column_of(s, "WIDE.ANS") == list_column;
  })) << dump(pane);
}

// In an 80-column terminal the page shows from its left edge; after the drawing Right pans it
// by 8 columns and End to its right edge, and the wait goes on until another key.
TEST_F(KibviewE2e, AWideFilePansInANarrowTerminal) {
  std::ofstream(dir_.path() + "/WIDE.ANS", std::ios::binary) << wide_true_colour_art();
  TmuxSession pane(viewer(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("WIDE.ANS"); })) << dump(pane);
  pane.send_keys("w Enter");
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return shows_wide_columns(s, 0, 0, 80); }))
      << dump(pane);
  pane.send_keys("Right");
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return shows_wide_columns(s, 8, 0, 80); }))
      << dump(pane);
  pane.send_keys("End");
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return shows_wide_columns(s, 80, 0, 80); }))
      << dump(pane);
  pane.send_keys("Home");
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return shows_wide_columns(s, 0, 0, 80); }))
      << dump(pane);
  pane.send_keys("q");
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("WIDE.ANS"); })) << dump(pane);
}

// Starts kibview from the shell in `pane` and leaves it with ESC; the pane once `done` holds.
std::optional<Screen> leave_from_pane(TmuxSession& pane, const std::string& before,
                                      const std::function<bool(const Screen&)>& done) {
  pane.send_keys(shell_quote("clear; " + kKibview) + " Enter");
  if (!pane.wait_for_query("#{alternate_on}", "1")) return std::nullopt;
  pane.send_keys("Escape");
  if (!pane.wait_for_query("#{alternate_on}", "0")) return std::nullopt;
  const auto screen = pane.wait_for(done);
  EXPECT_EQ(terminal_settings(pane), before);
  return screen;
}

TEST_F(KibviewE2e, EscLeavesTheExitPictureAboveThePromptClippedToTheTerminal) {
  const TextPage exit_page = page_after({kib::keys::kEscape});
  for (const int cols : {80, 60}) {
    TmuxSession pane(interactive_shell(), cols, 25, dir_.path());
    ASSERT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
    const std::string before = terminal_settings(pane);
    const auto screen = leave_from_pane(pane, before, [&](const Screen& s) {
      if (s.text(23, 0, 2) != "$ ") return false;
      for (int row = 0; row < 23; ++row) {
        for (int col = 0; col < cols; ++col) {
          const int at = row * kRowBytes + col * 2;
          const std::uint8_t code = exit_page[at];
          const std::uint8_t attr = exit_page[at + 1];
          const ScreenCell& cell = s.at(row, col);
          // Blanks on black at a row's end are left to the terminal's own colours.
          const bool plain = (code == ' ' || code == 0 || code == 0xFF) &&
                             terminal::background_of(attr) == 0 &&
                             cell.background.kind == Colour::Kind::kDefault;
          if (plain ? cell.glyph != " " : !cell_matches(cell, code, attr & 0x7F)) return false;
        }
      }
      return true;
    });
    EXPECT_TRUE(screen) << cols << " columns" << describe(exit_page.data()) << dump(pane);
    EXPECT_EQ(pane.query("#{cursor_flag} #{mouse_any_flag} #{cursor_y}"), "1 0 23");
  }
}

TEST_F(KibviewE2e, TooNarrowATerminalGetsOnlyThePromptAtExit) {
  TmuxSession pane(interactive_shell(), 50, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
  const std::string before = terminal_settings(pane);
  const auto screen =
      leave_from_pane(pane, before, [](const Screen& s) { return s.text(0, 0, 2) == "$ "; });
  EXPECT_TRUE(screen) << dump(pane);
  EXPECT_EQ(pane.query("#{cursor_y}"), "0");
}

TEST_F(KibviewE2e, KillTermGivesTheTerminalBack) {
  TmuxSession pane(interactive_shell(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
  const std::string before = terminal_settings(pane);
  pane.send_keys(shell_quote(program_writing_pid(kKibview, dir_.path())) + " Enter");
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  ::kill(read_pid(dir_.path()), SIGTERM);
  EXPECT_TRUE(pane.wait_for_query("#{alternate_on}", "0")) << dump(pane);
  EXPECT_TRUE(pane.wait_for(shows_prompt_after_command)) << dump(pane);
  EXPECT_EQ(pane.query("#{cursor_flag} #{mouse_any_flag}"), "1 0");
  EXPECT_EQ(terminal_settings(pane), before);
}

TEST_F(KibviewE2e, WithoutAUsableTerminalOneLineAndExitOne) {
  TmuxSession pane(interactive_shell(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
  const std::string k = shell_quote(kKibview);
  pane.send_keys(shell_quote("TERM=dumb " + k + "; echo dumb=$?; " + k +
                             " </dev/null; echo in=$?; " + k + " >/dev/null; echo out=$?") +
                 " Enter");
  const auto screen = pane.wait_for([](const Screen& s) { return s.contains("out=1"); });
  ASSERT_TRUE(screen) << dump(pane);
  EXPECT_TRUE(screen->contains("kibview: TERM is dumb")) << dump(pane);
  EXPECT_TRUE(screen->contains("dumb=1")) << dump(pane);
  EXPECT_TRUE(screen->contains("kibview: standard input is not a terminal")) << dump(pane);
  EXPECT_TRUE(screen->contains("in=1")) << dump(pane);
  EXPECT_TRUE(screen->contains("kibview: standard output is not a terminal")) << dump(pane);
  EXPECT_TRUE(screen->contains("out=1")) << dump(pane);
  EXPECT_EQ(pane.query("#{alternate_on}"), "0");
}

TEST(KibviewCommandLine, HelpVersionAndAnythingElse) {
  const std::string k = shell_quote(kKibview);
  for (const char* argument : {"--help", "-h"}) {
    const CommandResult help = run_command(k + " " + argument);
    EXPECT_EQ(help.status, 0) << argument;
    EXPECT_NE(help.output.find("usage: kibview"), std::string::npos) << argument;
  }
  for (const char* argument : {"--version", "-V"}) {
    const CommandResult version = run_command(k + " " + argument);
    EXPECT_EQ(version.status, 0) << argument;
    EXPECT_EQ(version.output.rfind("kibview ", 0), 0u) << argument;
  }
  for (const char* argument : {"--bogus", "-x", "--help --bogus"}) {
    const CommandResult other = run_command(k + " " + argument);
    EXPECT_EQ(other.status, 2) << argument;
    EXPECT_EQ(std::count(other.output.begin(), other.output.end(), '\n'), 1) << other.output;
  }
}

// The last page of kibrender's picture of `file`.
std::string rendered_page(const std::string& file) {
  const CommandResult rendered =
      run_command(shell_quote(kKibrender) + " --bin " + shell_quote(file));
  EXPECT_EQ(rendered.status, 0);
  EXPECT_GE(rendered.output.size(), static_cast<std::size_t>(kPageBytes));
  return rendered.output.substr(rendered.output.size() - kPageBytes);
}

const std::uint8_t* bytes_of(const std::string& page) {
  return reinterpret_cast<const std::uint8_t*>(page.data());
}

TEST_F(KibviewE2e, APackListsItsEntriesAndDrawsOneAsFromDisk) {
  test::write_pack(dir_.path() + "/pack.zip", test::PackFormat::kZip,
                   {{"group/", "", false, true},
                    {"group/the art.ans", sample_art(), false, false},
                    {"FILE_ID.DIZ", "about the pack", false, false}});
  const std::string page = rendered_page(dir_.path() + "/ART.ANS");
  TmuxSession pane(viewer() + " pack.zip", 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Look at some Kib! art"); }))
      << dump(pane);
  pane.send_keys("Enter");
  const auto list = pane.wait_for([](const Screen& s) { return s.contains("THEART~1.ANS"); });
  ASSERT_TRUE(list) << dump(pane);
  EXPECT_EQ(list->text(1, 33, 12), "FILE_ID.DIZ ");
  EXPECT_EQ(list->text(2, 33, 12), "THEART~1.ANS");
  pane.send_keys("Down");
  pane.send_keys("Enter");
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return shows_page(s, bytes_of(page)); }))
      << describe(bytes_of(page)) << dump(pane);
}

TEST_F(KibviewE2e, AFileIsDrawnAtOnceThenListedWithTheBarOnIt) {
  std::ofstream(dir_.path() + "/AAA.ANS", std::ios::binary) << "first in the list";
  const std::string page = rendered_page(dir_.path() + "/ART.ANS");
  TmuxSession pane(viewer() + " " + shell_quote(dir_.path() + "/ART.ANS"), 80, 25, "/");
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return shows_page(s, bytes_of(page)); }))
      << describe(bytes_of(page)) << dump(pane);
  pane.send_keys("Escape");
  const auto list = pane.wait_for([](const Screen& s) { return s.contains("AAA.ANS"); });
  ASSERT_TRUE(list) << dump(pane);
  EXPECT_EQ(list->text(2, 33, 7), "ART.ANS");
  EXPECT_EQ(list->at(2, 33).background, rgb_of(7)) << "the bar is on the file";
  EXPECT_EQ(list->at(1, 33).background, rgb_of(0));
}

TEST_F(KibviewE2e, APackEntryIsDrawnAtOnceThenThePacksListWithTheBarOnIt) {
  test::write_pack(dir_.path() + "/pack.zip", test::PackFormat::kZip,
                   {{"FILE_ID.DIZ", "about the pack", false, false},
                    {"group/the art.ans", sample_art(), false, false},
                    {"zz.ans", "last in the list", false, false}});
  const std::string page = rendered_page(dir_.path() + "/ART.ANS");
  TmuxSession pane(viewer() + " " + shell_quote(dir_.path() + "/pack.zip/group/the art.ans"), 80,
                   25, "/");
  EXPECT_TRUE(pane.wait_for([&](const Screen& s) { return shows_page(s, bytes_of(page)); }))
      << describe(bytes_of(page)) << dump(pane);
  pane.send_keys("Escape");
  const auto list = pane.wait_for([](const Screen& s) { return s.contains("FILE_ID.DIZ"); });
  ASSERT_TRUE(list) << dump(pane);
  EXPECT_EQ(list->text(2, 33, 12), "THEART~1.ANS");
  EXPECT_EQ(list->at(2, 33).background, rgb_of(7)) << "the bar is on the entry";
  EXPECT_EQ(list->at(1, 33).background, rgb_of(0));
}

TEST_F(KibviewE2e, AMissingPlaceOrAFifoIsOneLineAndExitOneBeforeTheTerminalIsTaken) {
  ASSERT_EQ(::mkfifo((dir_.path() + "/pipe").c_str(), 0644), 0);
  TmuxSession pane(interactive_shell(), 80, 25, dir_.path());
  ASSERT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
  ASSERT_TRUE(clear_from_shell(pane)) << dump(pane);
  const std::string before = terminal_settings(pane);
  const std::string k = shell_quote(kKibview);
  pane.send_keys(shell_quote(k + " no-such.zip; echo missing=$?; " + k + " pipe; echo fifo=$?") +
                 " Enter");
  const auto screen = pane.wait_for([](const Screen& s) { return shows_status(s, "fifo="); });
  ASSERT_TRUE(screen) << dump(pane);
  // Each refusal is one line right above its status: the four rows in a row, the last "fifo=".
  const int fifo = *row_of_status(*screen, "fifo=");
  ASSERT_GE(fifo, 3) << dump(pane);
  EXPECT_EQ(screen->text(fifo - 3, 0, 47), "kibview: no-such.zip: No such file or directory")
      << dump(pane);
  EXPECT_EQ(screen->text(fifo - 2, 0, 9), "missing=1") << dump(pane);
  EXPECT_EQ(screen->text(fifo - 1, 0, 24), "kibview: pipe: is a FIFO") << dump(pane);
  EXPECT_EQ(screen->text(fifo, 0, 6), "fifo=1") << dump(pane);
  EXPECT_EQ(pane.query("#{alternate_on}"), "0");
  EXPECT_EQ(terminal_settings(pane), before);
}

TEST(KibviewCommandLine, AHostileArgumentIsRepeatedEscaped) {
  // A title change, a clipboard write and a C1 CSI in UTF-8, as a file name could hold them.
  const std::string hostile =
      "\x1b]0;owned\x07\x1b]52;c;aGk=\x07\xc2\x9b"
      "2J.ans";
  const CommandResult r = run_command(shell_quote(kKibview) + " " + shell_quote(hostile));
  EXPECT_EQ(r.status, 1) << "no such place";
  EXPECT_NE(r.output.find("\\e]0;owned\\x07\\e]52;c;aGk=\\x07\\u009b2J.ans"), std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find_first_of("\x1b\x07"), std::string::npos);
  EXPECT_EQ(r.output.find("\xc2\x9b"), std::string::npos);
}

}  // namespace
}  // namespace kib::e2e
