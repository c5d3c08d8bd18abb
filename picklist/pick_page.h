// SPDX-License-Identifier: MIT
// Cell access for the pick lists: only cells of the text page are touched, and where the
// adapter needs it every access first waits for the start of a horizontal retrace. The cells
// written are plain: they clear the colour plane where they are.
#pragma once

#include <cstdint>

#include "picklist/picklist.h"

namespace kib {

class PickPage {
 public:
  explicit PickPage(Console& console);

  static bool on_page(int row, int col);
  void write(int row, int col, std::uint8_t ch, std::uint8_t attr);
  // The cell's two bytes, character then attribute.
  void copy_out(int row, int col, std::uint8_t* cell);
  void copy_in(int row, int col, const std::uint8_t* cell);

 private:
  void wait_for_retrace();

  PageView page_;
  ColourPlane& colours_;
  BiosData& bios_;
  bool retrace_wait_;
};

}  // namespace kib
