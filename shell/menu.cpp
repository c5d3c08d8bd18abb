// SPDX-License-Identifier: MIT
#include "shell/menu.h"

#include <algorithm>
#include <string>

#include "shell/viewer.h"

namespace kib {
namespace {

// The display-speed marks: the sun for speed 0, a star for 1, a small bullet for 2.
constexpr char SpeedMarks[3] = {'\x0F', '*', '\xF9'};
constexpr char kTickedBox = '\xFB';

constexpr std::string_view StatusText = "ESC = exitENTER = select";
// The hints are joined without a gap: the ten characters of "ESC = exit" take indexes 0 to 9, so
// this must change with that text.
constexpr int kSecondHintAt = 10;  // index of "ENTER = select" in StatusText
constexpr std::int16_t kSecondHintCol = 65;
constexpr std::int16_t kHintAttr = 0x70;

constexpr std::int16_t kMenuRowPlace = 0;
constexpr std::int16_t kMenuColPlace = 26;
constexpr std::int16_t kFileListRowPlace = 0;
constexpr std::int16_t kFileListColPlace = 32;
constexpr std::uint16_t kPlainFiles = 0;

// The values count from 0, as MenuChoice does, while the texts start in slot 1: kDisplaySpeedItem
// is 2 and its text is MenuItems[3].
enum MenuItem : std::int16_t { kLookAtArt = 0, kPagePauseItem = 1, kDisplaySpeedItem = 2 };

Text all_files_mask() {
  Text mask{};
  set_text(mask, "*.*");
  return mask;
}

}  // namespace

void build_menu_items(Program& program) {
  const RenderState& rs = program.render;
  auto& items = program.shell.MenuItems;
  set_text(items[1], "Look at some Kib! art");
  set_text(items[2],
           std::string("[") + (rs.PagePause == 0 ? ' ' : kTickedBox) + "]     Page pause");
  // The clamp keeps the index inside the three marks whatever number DisplaySpeed holds.
  set_text(items[3], std::string("[") + SpeedMarks[std::clamp<int>(rs.DisplaySpeed, 0, 2)] +
                         "]    Display speed");
  set_text(items[4], "");
}

void act_on_menu_choice(Program& program) {
  RenderState& rs = program.render;
  switch (program.shell.MenuChoice) {
    case kLookAtArt:
      browse_files(program);
      break;
    case kPagePauseItem:
      rs.PagePause = rs.PagePause == 0 ? 1 : 0;
      break;
    case kDisplaySpeedItem:
      // Steps through 0, 1, 2 and back to 0.
      rs.DisplaySpeed = static_cast<std::int16_t>(rs.DisplaySpeed == 2 ? 0 : rs.DisplaySpeed + 1);
      break;
    default:
      break;
  }
}

void run_main_menu(Program& program) {
  ShellState& shell = program.shell;
  PickContext picks = program.pick_context();
  for (;;) {
    // Rebuilt on each round, so that a setting just switched shows its new mark.
    build_menu_items(program);
    show_status_line(program);
    const bool shown = pickstr(picks, std::span<const Text>(shell.MenuItems).subspan(1),
                               kMenuRowPlace, kMenuColPlace, shell.MenuChoice, shell.PickKey);
    // A menu that cannot be shown cannot be left by the user either: the run ends.
    if (!shown || shell.PickKey == pick_key::kEscape) return;
    act_on_menu_choice(program);
  }
}

void browse_files(Program& program, std::string_view start_on) {
  ShellState& shell = program.shell;
  PickContext picks = program.pick_context();
  const Text mask = all_files_mask();
  for (;;) {
    show_status_line(program);
    pickf(picks, mask, kPlainFiles, kFileListRowPlace, kFileListColPlace, shell.FileName,
          shell.PickKey, start_on);
    // Later rounds pass an empty name, so the bar is not asked back to the first file after
    // another has been viewed.
    start_on = {};
    if (shell.PickKey != pick_key::kEnter) return;
    view_file(program);
  }
}

// Draws through put_char, which moves CursorCol on, and so leaves the cursor, TextAttr and CurChar
// changed. Drawing a file is not affected, as it sets the cursor and TextAttr anew before its
// first byte.
void show_status_line(Program& program) {
  RenderState& rs = program.render;
  rs.CursorRow = 0;
  rs.CursorCol = 0;
  rs.TextAttr = kHintAttr;
  for (int k = 0; k < static_cast<int>(StatusText.size()); ++k) {
    // At k = 10 the column jumps from 10 to 65, and the 14 characters left end in column 78.
    if (k == kSecondHintAt) rs.CursorCol = kSecondHintCol;
    rs.CurChar = static_cast<std::uint8_t>(StatusText[k]);
    put_char(program);
  }
}

}  // namespace kib
