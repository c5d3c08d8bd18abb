// SPDX-License-Identifier: MIT
// The PC's sixteen colours as SGR parameters for a terminal: exactly in 24-bit colour, else the
// nearest of the 256-colour palette, else the terminal's own sixteen ANSI colours.
#pragma once

#include <array>
#include <string>

#include "console/pc/vga_palette.h"

namespace kib {

enum class ColourDepth { kTrueColour, k256, k16 };

// ANSI colour n (0 black, 1 red, ... 7 white) is PC colour kPcOfAnsi[n].
inline constexpr std::array<std::uint8_t, 8> kPcOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The six levels of each axis of the 256-colour cube (entries 16-231).
inline constexpr std::array<int, 6> kCubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// xterm's 256-colour palette: 0-15 the VGA's sixteen in ANSI order (1 is red), 16-231 the
// 6 x 6 x 6 cube, 232-255 the greys 8 + 10k.
constexpr Rgb palette_256(int index) {
  if (index < 16) return vga_rgb(kPcOfAnsi[index & 7] + (index & 8));
  if (index >= 232) {
    const auto level = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {level, level, level};
  }
  const int cube = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[cube / 36]),
          static_cast<std::uint8_t>(kCubeLevels[cube / 6 % 6]),
          static_cast<std::uint8_t>(kCubeLevels[cube % 6])};
}

// ANSI colour 0-15 for PC colour 0-15: the two number blue and red the other way round.
int ansi_colour(int pc_colour);
// The entry of the 256-colour palette's cube and grey ramp (16-255) nearest to `colour`;
// entries 0-15 are left out because every terminal sets them its own way.
int nearest_256(Rgb colour);

// Appends the SGR parameters that select PC colour 0-15 as foreground or background, such as
// "38;2;170;0;0", "48;5;124" or "91".
void append_colour(std::string& out, ColourDepth depth, int pc_colour, bool background);
// The same for any 24-bit colour: exactly, else the nearest of the 256-colour palette's cube
// and greys, else the nearest of the VGA's sixteen as the terminal's ANSI colours.
void append_rgb_colour(std::string& out, ColourDepth depth, Rgb colour, bool background);
// The PC colour 0-15 whose VGA colour is nearest to `colour`.
int nearest_vga(Rgb colour);

}  // namespace kib
