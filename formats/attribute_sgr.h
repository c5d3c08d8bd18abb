// SPDX-License-Identifier: MIT
// The ANSI colour sequence that gives a PC attribute exactly, whatever the colours before it.
#pragma once

#include <cstdint>
#include <vector>

namespace kib {

// Appends ESC "[0;" then "1;" for the bright bit, "5;" for the blink bit, then the foreground
// and background as "3f;4bm", where PC colour n is ANSI colour {0,4,2,6,1,5,3,7}[n & 7].
void append_attribute_sgr(std::uint8_t attribute, std::vector<std::uint8_t>& ansi);

// Appends ESC "[" and `text`.
void append_csi(const char* text, std::vector<std::uint8_t>& ansi);

}  // namespace kib
