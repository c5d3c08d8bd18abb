// SPDX-License-Identifier: MIT
// kibrender's command line: every option it takes is declared in command_line.cpp, beside
// the help that describes it.
#pragma once

#include <string>
#include <string_view>

#include "options/reading.h"
#include "tools/kibrender/picture_options.h"

namespace kibrender {

enum class Mode { kNone, kBin, kState, kSauce, kPng, kUtf8 };

struct Request {
  kib::options::Asked asked = kib::options::Asked::kRun;
  std::string fault;  // for kFault: the word at fault, or what is missing, and why
  Mode mode = Mode::kNone;
  // The FILEs and --max-bytes for every mode; the rest for --png and --utf8.
  PictureOptions options;
};

Request read_command_line(int argc, const char* const* argv);

// The short usage said after a fault, and the whole help of --help.
std::string_view usage_text();
std::string_view help_text();

}  // namespace kibrender
