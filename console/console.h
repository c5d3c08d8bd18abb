// SPDX-License-Identifier: MIT
// The whole machine as the program sees it: one reference per service.
#pragma once

#include "console/bios.h"
#include "console/clock.h"
#include "console/dosfile.h"
#include "console/dosmemory.h"
#include "console/keyboard.h"
#include "console/mouse.h"
#include "console/screen.h"

namespace kib {

struct Console {
  Screen& screen;
  Keyboard& keyboard;
  Clock& clock;
  DosFiles& files;
  DosMemory& memory;
  Mouse& mouse;
  BiosData& bios;
};

}  // namespace kib
