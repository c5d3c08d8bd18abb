// SPDX-License-Identifier: MIT
// The terminal console in a real terminal: tmux runs kib_key_echo, which shows the key words
// and mouse state it reads, and the tests read the pane back.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "e2e_support.h"

namespace kib::e2e {
namespace {

// Runs the key echo program in a fresh tmux pane for each scenario, gives it keys, mouse reports,
// a resize or a signal, and polls the pane until the expected text or terminal state shows. Some
// tests run the program as the pane's own command; those about giving the terminal back start it
// from an interactive shell, whose settings can be compared before and after. Keys wait until the
// page shows, because earlier bytes could meet a terminal the program has not yet set up.
const std::string kKeyEcho = KEY_ECHO_PATH;

// Holds when the page starts in the pane's top left corner, as at 80 x 25; in a larger pane the
// page is centred and this stays false.
bool shows_keys(const Screen& s) {
  return s.text(0, 0, 5) == "keys:";
}

// Starts kib_key_echo from the shell in `pane`, its pid written into `dir`; the terminal
// settings the shell had before, or nothing when the prompt or the program did not show.
std::optional<std::string> start_key_echo_from_shell(TmuxSession& pane, const TempDir& dir) {
  if (!pane.wait_for(shows_prompt)) return std::nullopt;
  // Read while the shell sits at its prompt: once the program runs, the terminal has the program's
  // settings and the shell's can no longer be seen.
  std::string before = terminal_settings(pane);
  // The quotes make the whole command line one argument of send-keys; Enter stays outside them so
  // that tmux takes it as a key name.
  pane.send_keys(shell_quote(program_writing_pid(kKeyEcho, dir.path())) + " Enter");
  if (!pane.wait_for(shows_keys)) return std::nullopt;
  return before;
}

TEST_F(TerminalE2e, KeysFromTmuxArriveAsPcKeyWords) {
  TmuxSession pane(with_terminal(kKeyEcho));
  ASSERT_TRUE(pane.wait_for(shows_keys)) << dump(pane);
  pane.send_keys("Up Down Left Right Home End PageUp PageDown IC DC");
  pane.send_keys("F1 F2 F5 F12 Enter BSpace Tab BTab C-c a Z 1 Space");
  // A word has the scan code in its high byte and the character in its low one: Enter is 1C0D,
  // while Up has no character and is 4800. Sixteen words of five cells fill the 80 columns of row
  // 1, so the seven from Tab on land in row 2. C-c must arrive as the key 2E03, not as an
  // interrupt.
  const std::string expected_row1 =
      "4800 5000 4B00 4D00 4700 4F00 4900 5100 5200 5300 3B00 3C00 3F00 8600 1C0D 0E08";
  const std::string expected_row2 = "0F09 0F00 2E03 1E61 2C5A 0231 3920";
  const auto screen = pane.wait_for([&](const Screen& s) {
    return s.text(1).starts_with(expected_row1) && s.text(2).starts_with(expected_row2);
  });
  EXPECT_TRUE(screen) << dump(pane);
}

TEST_F(TerminalE2e, ALoneEscIsTheEscKey) {
  TmuxSession pane(with_terminal(kKeyEcho));
  ASSERT_TRUE(pane.wait_for(shows_keys)) << dump(pane);
  // ESC is also the first byte of the sequences that cursor keys send, so the key has to be
  // reported although nothing follows it.
  pane.send_keys("Escape");
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return s.text(1).starts_with("011B "); }))
      << dump(pane);
}

TEST_F(TerminalE2e, MouseReportsMoveThePointerAndHoldTheButtons) {
  TmuxSession pane(with_terminal(kKeyEcho));
  ASSERT_TRUE(pane.wait_for(shows_keys)) << dump(pane);
  EXPECT_TRUE(pane.wait_for_query("#{mouse_any_flag} #{mouse_sgr_flag}", "1 1"));
  // Button code 35 is 32 for motion plus 3 for no button held.
  pane.send_bytes(sgr_mouse(35, 10, 10, 'M'));  // where the mouse is: no motion yet
  pane.send_bytes(sgr_mouse(35, 12, 11, 'M'));  // two cells right, one down
  EXPECT_TRUE(pane.wait_for([](const Screen& s) {
    return s.text(24).starts_with("mouse 0000 64,56");
  })) << dump(pane);
  // Code 2 is the right button and M a press. The cell is the one last reported, so the position
  // must stay 64,56 while the button word becomes 0002.
  pane.send_bytes(sgr_mouse(2, 12, 11, 'M'));
  EXPECT_TRUE(pane.wait_for([](const Screen& s) {
    return s.text(24).starts_with("mouse 0002 64,56");
  })) << dump(pane);
  pane.send_bytes(sgr_mouse(2, 12, 11, 'm'));
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return s.text(24).starts_with("mouse 0000 "); }))
      << dump(pane);
}

TEST_F(TerminalE2e, ColoursAtEachDepth) {
  struct Case {
    const char* term;
    const char* colorterm;
    Colour foreground;  // of attribute 1Eh: yellow on blue
    Colour background;
  };
  // With truecolor the exact RGB values are expected. With 256 colours they become the near
  // entries of the colour cube: 227 is 16 + 36*5 + 6*5 + 1, or FFFF5F, and 19 is 16 + 3, or
  // 0000AF. With 16 colours the PC's red and blue bits change places: yellow 14 becomes 11 and
  // blue 1 becomes 4.
  const Case cases[] = {
      {"tmux-256color",
       "truecolor",
       {Colour::Kind::kRgb, 0xFFFF55},
       {Colour::Kind::kRgb, 0x0000AA}},
      {"tmux-256color", "", {Colour::Kind::kIndexed, 227}, {Colour::Kind::kIndexed, 19}},
      {"xterm", "", {Colour::Kind::kIndexed, 11}, {Colour::Kind::kIndexed, 4}},
  };
  for (const Case& c : cases) {
    TmuxSession pane(with_terminal(kKeyEcho, c.term, c.colorterm));
    const auto screen = pane.wait_for(shows_keys);
    ASSERT_TRUE(screen) << c.term << dump(pane);
    EXPECT_EQ(screen->at(0, 0).foreground, c.foreground) << c.term << " " << c.colorterm;
    EXPECT_EQ(screen->at(0, 0).background, c.background) << c.term << " " << c.colorterm;
  }
}

TEST_F(TerminalE2e, ASmallTerminalShowsANoticeUntilItGrows) {
  TmuxSession pane(with_terminal(kKeyEcho), 60, 20);
  EXPECT_TRUE(pane.wait_for([](const Screen& s) {
    return s.contains("needs 80 x 25") && s.contains("60 x 20");
  })) << dump(pane);
  pane.resize(100, 30);
  // The 80 x 25 page lies (100 - 80) / 2 = 10 columns in and (30 - 25) / 2 = 2 rows down, the half
  // row dropped.
  const auto screen = pane.wait_for([](const Screen& s) { return s.text(2, 10, 5) == "keys:"; });
  EXPECT_TRUE(screen) << "centred in 100 x 30" << dump(pane);
}

TEST_F(TerminalE2e, NormalExitGivesTheTerminalBackWithThePageLeftAbove) {
  TmuxSession pane(interactive_shell());
  ASSERT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
  const std::string before = terminal_settings(pane);
  // The screen is cleared after the command line is echoed, so text above the next prompt can only
  // come from the program.
  pane.send_keys(shell_quote("clear; " + kKeyEcho) + " Enter");
  ASSERT_TRUE(pane.wait_for(shows_keys)) << dump(pane);
  EXPECT_EQ(pane.query("#{alternate_on}"), "1");
  EXPECT_NE(terminal_settings(pane), before) << "raw mode while the program runs";
  EXPECT_NE(terminal_settings(pane).find("-icanon"), std::string::npos);
  // With isig off, Ctrl-C is a byte for the program to read and raises no signal.
  EXPECT_NE(terminal_settings(pane).find("-isig"), std::string::npos);
  pane.send_keys("Escape");
  pane.send_keys("Escape");
  ASSERT_TRUE(pane.wait_for_query("#{alternate_on}", "0")) << dump(pane);
  const auto screen = pane.wait_for(
      [](const Screen& s) { return s.text(0, 0, 5) == "keys:" && s.text(23, 0, 2) == "$ "; });
  EXPECT_TRUE(screen) << "the page's rows 0-22 above the prompt" << dump(pane);
  EXPECT_EQ(pane.query("#{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag}"), "1 0 0");
  EXPECT_EQ(terminal_settings(pane), before);
}

class TerminalSignalE2e : public TerminalE2e, public ::testing::WithParamInterface<int> {};

// The signal goes to the program's pid, since in raw mode a typed Ctrl-C would only be a key.
TEST_P(TerminalSignalE2e, ASignalFromAnotherProcessGivesTheTerminalBack) {
  TmuxSession pane(interactive_shell());
  const TempDir dir;
  const std::optional<std::string> started = start_key_echo_from_shell(pane, dir);
  ASSERT_TRUE(started) << dump(pane);
  const std::string& before = *started;
  // Without this difference the last comparison would hold even if the program had never touched
  // the terminal.
  ASSERT_NE(terminal_settings(pane), before);
  ::kill(read_pid(dir.path()), GetParam());
  EXPECT_TRUE(pane.wait_for_query("#{alternate_on}", "0")) << dump(pane);
  EXPECT_TRUE(pane.wait_for(shows_prompt_after_command)) << dump(pane);
  EXPECT_EQ(pane.query("#{cursor_flag} #{mouse_any_flag}"), "1 0");
  EXPECT_EQ(terminal_settings(pane), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignalE2e,
                         ::testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV),
                         [](const auto& signal_case) {
                           // Gives names such as TERM for SIGTERM; test names must be unique and
                           // made of letters, digits and underscores. The result is null for an
                           // unknown signal number, so the values above have to be real signals.
                           return std::string(sigabbrev_np(signal_case.param));
                         });

// Unlike a SIGSEGV sent by kill, this one comes with the stack used up, so a handler can run only
// on a stack of its own.
TEST_F(TerminalE2e, AStackOverflowStillGivesTheTerminalBack) {
  TmuxSession pane(interactive_shell());
  ASSERT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
  const std::string before = terminal_settings(pane);
  // Quoted twice: the inner quotes are for the shell in the pane, the outer ones for the shell
  // that runs tmux.
  pane.send_keys(shell_quote("clear; " + shell_quote(kKeyEcho) + " --overflow") + " Enter");
  ASSERT_TRUE(pane.wait_for(shows_keys)) << dump(pane);
  pane.send_keys("a");
  EXPECT_TRUE(pane.wait_for_query("#{alternate_on}", "0")) << dump(pane);
  EXPECT_TRUE(pane.wait_for(shows_prompt)) << dump(pane);
  EXPECT_EQ(pane.query("#{cursor_flag} #{mouse_any_flag}"), "1 0");
  EXPECT_EQ(terminal_settings(pane), before);
}

TEST_F(TerminalE2e, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  // A shell with job control, as a user has: the stopped program gives the terminal back to
  // it, and fg hands it over again.
  TmuxSession pane(interactive_shell());
  const TempDir dir;
  const std::optional<std::string> started = start_key_echo_from_shell(pane, dir);
  ASSERT_TRUE(started) << dump(pane);
  const std::string& before = *started;
  ::kill(read_pid(dir.path()), SIGTSTP);
  ASSERT_TRUE(pane.wait_for_query("#{alternate_on}", "0")) << dump(pane);
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return s.contains("Stopped"); })) << dump(pane);
  EXPECT_EQ(terminal_settings(pane), before);
  EXPECT_EQ(pane.query("#{cursor_flag} #{mouse_any_flag}"), "1 0");
  // tmux knows no key called fg, so it types the two letters.
  pane.send_keys("fg Enter");
  ASSERT_TRUE(pane.wait_for_query("#{alternate_on}", "1")) << dump(pane);
  EXPECT_TRUE(pane.wait_for(shows_keys)) << "drawn again" << dump(pane);
  EXPECT_NE(terminal_settings(pane).find("-icanon"), std::string::npos);
  pane.send_keys("q");
  EXPECT_TRUE(pane.wait_for([](const Screen& s) { return s.text(1).starts_with("1071"); }))
      << "keys are read again" << dump(pane);
}

}  // namespace
}  // namespace kib::e2e
