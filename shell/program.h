// SPDX-License-Identifier: MIT
// The program's one context: every program-wide record and the console they act on.
#pragma once

#include <array>
#include <cstdint>

#include "ansi/escape.h"
#include "picklist/memblock.h"
#include "picklist/picklist.h"
#include "picklist/text.h"

namespace kib {

// Slot 0 is not used, slots 1 to 3 hold the item texts, slot 4 stays empty and ends the list.
inline constexpr std::size_t kMenuSlots = 5;

// The shell's fields: the main menu, the file to view and the keys of its viewing.
struct ShellState {
  Text FileName{};
  KeyText ViewKey;
  KeyText WaitKey;
  bool ExtendedKey = false;
  std::array<Text, kMenuSlots> MenuItems{};
  std::int16_t MenuChoice = 0;  // the item under the bar, 0 for the first
  KeyWord PickKey = 0;          // the key word with which the last pick list ended
};

struct Program : EscapeContext {
  using EscapeContext::EscapeContext;
  ShellState shell;
  MemoryState memory;
  PickListState picks;

  PickContext pick_context() { return {console, memory, picks}; }
};

}  // namespace kib
