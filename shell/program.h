// The program's one context: every program-wide record and the console they act on.
#pragma once

#include <cstdint>

#include "ansi/escape.h"
#include "picklist/memblock.h"
#include "picklist/text.h"

namespace kib {

// The shell's fields: the file to view and the keys of its viewing.
struct ShellState {
  Text FileName{};
  KeyText ViewKey;
  KeyText WaitKey;
  bool ExtendedKey = false;
};

struct Program : EscapeContext {
  using EscapeContext::EscapeContext;
  ShellState shell;
  MemoryState memory;
};

}  // namespace kib
