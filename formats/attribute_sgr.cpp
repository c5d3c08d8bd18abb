// SPDX-License-Identifier: MIT
#include "formats/attribute_sgr.h"

#include <array>
#include <cstring>

namespace kib {
namespace {

// PC colours 0-7 (blue is bit 0, red bit 2) as ANSI colour digits (red is 1, blue 4).
constexpr std::array<char, 8> kAnsiDigitOfPcColour = {'0', '4', '2', '6', '1', '5', '3', '7'};

}  // namespace

void append_csi(const char* text, std::vector<std::uint8_t>& ansi) {
  ansi.push_back(0x1B);
  ansi.push_back('[');
  ansi.insert(ansi.end(), text, text + std::strlen(text));
}

void append_attribute_sgr(std::uint8_t attribute, std::vector<std::uint8_t>& ansi) {
  // The reset has to come first: the bright and blink codes below are only ever added, so without
  // it either would carry over from an earlier attribute.
  append_csi("0;", ansi);
  const auto text = [&ansi](const char* bytes) {
    ansi.insert(ansi.end(), bytes, bytes + std::strlen(bytes));
  };
  if (attribute & 0x08) text("1;");
  if (attribute & 0x80) text("5;");
  ansi.push_back('3');
  // Attribute 0x1E has bit 3 set, foreground 6 and background 1, which gives ESC "[0;1;33;44m".
  ansi.push_back(static_cast<std::uint8_t>(kAnsiDigitOfPcColour[attribute & 0x07]));
  ansi.push_back(';');
  ansi.push_back('4');
  // The mask takes off the blink bit, which would otherwise index past the table's eight entries.
  ansi.push_back(static_cast<std::uint8_t>(kAnsiDigitOfPcColour[(attribute >> 4) & 0x07]));
  ansi.push_back('m');
}

}  // namespace kib
