// SPDX-License-Identifier: MIT
// The PC's sixteen colours as SGR parameters for a terminal: exactly in 24-bit colour, else the
// nearest of the 256-colour palette, else the terminal's own sixteen ANSI colours.
#pragma once

#include <string>

#include "console/pc/vga_palette.h"

namespace kib {

enum class ColourDepth { kTrueColour, k256, k16 };

// ANSI colour 0-15 for PC colour 0-15: the two number blue and red the other way round.
int ansi_colour(int pc_colour);
// The entry of the 256-colour palette's cube and grey ramp (16-255) nearest to `colour`;
// entries 0-15 are left out because every terminal sets them its own way.
int nearest_256(Rgb colour);

// Appends the SGR parameters that select PC colour 0-15 as foreground or background, such as
// "38;2;170;0;0", "48;5;124" or "91".
void append_colour(std::string& out, ColourDepth depth, int pc_colour, bool background);

}  // namespace kib
