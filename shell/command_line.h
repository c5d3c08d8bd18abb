// SPDX-License-Identifier: MIT
// kibview's command line: every option it takes is declared in command_line.cpp, beside the
// help that describes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "options/reading.h"

namespace kib {

struct ViewerRequest {
  options::Asked asked = options::Asked::kRun;
  std::string fault;  // for kFault: the word at fault and why
  std::vector<std::string> places;
  std::int16_t columns = 0;  // --columns: 0 for each file's own width
  bool window = false;       // --window: in a desktop window of its own
  bool blink = true;         // --blink off: blinking cells stay in their visible phase
};

ViewerRequest read_viewer_command_line(int argc, const char* const* argv);

std::string_view viewer_help_text();

}  // namespace kib
