// SPDX-License-Identifier: MIT
// kibview's command line: every option it takes is declared in command_line.cpp, beside the
// help that describes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

// What both viewers do before any viewing: --help and --version are written on standard
// output, a fault is told on standard error. The status the program then ends with, or none
// when the request is to view.
std::optional<int> answer_without_viewing(const ViewerRequest& request);

}  // namespace kib
