// SPDX-License-Identifier: MIT
// The program's one context: every program-wide record and the console they act on. It holds
// the viewer's context, lending it the shell's viewing fields.
#pragma once

#include <array>
#include <cstdint>

#include "picklist/memblock.h"
#include "picklist/picklist.h"
#include "render/text.h"
#include "shell/viewer.h"

namespace kib {

// Slot 0 is not used, slots 1 to 3 hold the item texts, slot 4 stays empty and ends the list.
inline constexpr std::size_t kMenuSlots = 5;

// The shell's fields: the main menu, the file to view and the keys of its viewing (the part
// the viewer reads and writes).
struct ShellState : ViewerState {
  std::array<Text, kMenuSlots> MenuItems{};
  std::int16_t MenuChoice = 0;  // the item under the bar, 0 for the first
  KeyWord PickKey = 0;          // the key word with which the last pick list ended
};

struct Program : Viewer {
  explicit Program(Console& c) : Viewer(c, shell) {}
  ShellState shell;
  MemoryState memory;
  PickListState picks;

  PickContext pick_context() { return {console, memory, picks}; }
};

}  // namespace kib
