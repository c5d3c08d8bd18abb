// SPDX-License-Identifier: MIT
// The window console's device over SDL2: the one file that speaks to the windowing library.
#pragma once

#include <memory>
#include <string>

#include "console/window/window_device.h"

namespace kib::window {

// Opens a window titled `title`, not yet shown; null, with the reason, when there is no
// display to open it on.
std::unique_ptr<WindowDevice> open_sdl_window(const std::string& title, std::string& why);

}  // namespace kib::window
