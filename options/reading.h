// SPDX-License-Identifier: MIT
// What a command line asks for once its words are read (see options/command_line.h), for the
// programs' entries, which need not see the parser itself.
#pragma once

#include <string>
#include <string_view>

namespace kib::options {

enum class Asked { kRun, kHelp, kVersion, kFault };

struct Reading {
  Asked asked = Asked::kRun;
  std::string fault;  // for kFault: the word at fault and why, made printable
};

// Writes help or version text on standard output; false, after a line on standard error,
// when it could not all be written.
bool write_out(std::string_view program, std::string_view text);

}  // namespace kib::options
