// SPDX-License-Identifier: MIT
#include "console/pc/sgr_colours.h"

#include <array>
#include <charconv>

namespace kib {
namespace {

// PC colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
constexpr std::array<int, 8> kAnsiForPc = {0, 4, 2, 6, 1, 5, 3, 7};

// The squared distance ranks colours as the true one would, without a root, and its maximum of 3 x
// 255 x 255 fits easily in an int.
constexpr int distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r;
  const int dg = a.g - b.g;
  const int db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// Starts at 16 to skip the terminal's own colours. The strict comparison keeps the lowest index on
// a tie.
constexpr int nearest_entry(Rgb colour) {
  int best = 16;
  for (int index = 17; index < 256; ++index) {
    if (distance(palette_256(index), colour) < distance(palette_256(best), colour)) best = index;
  }
  return best;
}

constexpr std::array<int, 16> nearest_for_vga() {
  std::array<int, 16> table{};
  for (int pc = 0; pc < 16; ++pc) table[pc] = nearest_entry(vga_rgb(pc));
  return table;
}

// Built at compile time, so selecting a PC colour in 256-colour mode is a look-up instead of a
// search through 240 entries.
constexpr std::array<int, 16> kNearestForVga = nearest_for_vga();

void append_number(std::string& out, int value) {
  std::array<char, 8> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out.append(digits.data(), end);
}

}  // namespace

int ansi_colour(int pc_colour) {
  // Only the three hue bits are reordered; the brightness bit stays. PC light red 12 becomes 1 + 8
  // = 9.
  return kAnsiForPc[pc_colour & 7] + (pc_colour & 8);
}

int nearest_256(Rgb colour) {
  return nearest_entry(colour);
}

int nearest_vga(Rgb colour) {
  int best = 0;
  for (int pc = 1; pc < 16; ++pc) {
    if (distance(vga_rgb(pc), colour) < distance(vga_rgb(best), colour)) best = pc;
  }
  return best;
}

void append_rgb_colour(std::string& out, ColourDepth depth, Rgb colour, bool background) {
  switch (depth) {
    case ColourDepth::kTrueColour:
      out += background ? "48;2;" : "38;2;";
      append_number(out, colour.r);
      out += ';';
      append_number(out, colour.g);
      out += ';';
      append_number(out, colour.b);
      return;
    case ColourDepth::k256:
      out += background ? "48;5;" : "38;5;";
      append_number(out, nearest_entry(colour));
      return;
    case ColourDepth::k16:
      // This and append_colour call each other, but only here for k16 and only there for
      // kTrueColour. Each call lands in a case that writes the text itself, so the two cannot
      // loop.
      append_colour(out, depth, nearest_vga(colour), background);
      return;
  }
}

void append_colour(std::string& out, ColourDepth depth, int pc_colour, bool background) {
  switch (depth) {
    case ColourDepth::kTrueColour:
      append_rgb_colour(out, depth, vga_rgb(pc_colour), background);
      return;
    case ColourDepth::k256:
      out += background ? "48;5;" : "38;5;";
      append_number(out, kNearestForVga[pc_colour & 0x0F]);
      return;
    case ColourDepth::k16: {
      const int ansi = ansi_colour(pc_colour);
      // Bright colours have their own SGR range: PC 12 is ANSI 9, which gives 90 + 1 = 91 as
      // foreground and 101 as background.
      const int base = ansi < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
      append_number(out, base + (ansi & 7));
      return;
    }
  }
}

}  // namespace kib
