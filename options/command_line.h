// SPDX-License-Identifier: MIT
// The command-line parser both programs declare their options in (CLI11), with the program's
// own words for a fault: the word at fault first, then why.
//
//   '--bogus': unknown option          '--outdir': missing value
//   '--scale 5': out of range, 1 to 4  '--utf8': conflicts with '--png'
//
// Every program takes -h/--help and -V/--version. A fault in a word given wins over them, an
// unknown option over every other fault; what is missing (a mode, a FILE) is the program's to
// check once the words are read, after help and version.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "options/reading.h"

namespace kib::options {

class CommandLine {
 public:
  // Declares -h/--help and -V/--version; the program declares the rest on app().
  CommandLine();
  CLI::App& app() { return app_; }
  // A flag that may be given a value: `name` alone sets `value` to `default_value`, and
  // `name VALUE` or `name=VALUE` to one of `values`. Only a word of `values` right after it is
  // read as its value, so that any other word after it (a FILE) stays a word of its own. The
  // option is returned for the program to declare more of it.
  CLI::Option* add_flag_with_value(const std::string& name, std::string& value,
                                   const std::string& default_value,
                                   std::vector<std::string> values);
  // Reads the words after the program's name into the options declared.
  Reading read(int argc, const char* const* argv);

 private:
  struct FlagValues {
    std::string name;
    std::vector<std::string> values;
  };
  // The words after the program's name, each flag of add_flag_with_value followed by one of
  // its values joined with it into "NAME=VALUE"; nothing after "--" is joined.
  std::vector<std::string> with_flag_values_joined(int argc, const char* const* argv) const;
  Reading read_words(int argc, const char* const* argv);
  std::string declared_name(const std::string& named) const;
  std::string first_unknown_option() const;

  CLI::App app_;
  std::vector<FlagValues> flags_with_values_;
  bool help_ = false;
  bool version_ = false;
};

// Checks of a value, each saying why a value does not do.
// A decimal whole number from `low` to `high`, digits only; give it to an option with
// transform(), which lets it write the number as CLI11 reads it.
CLI::Validator whole_number(std::uint64_t low, std::uint64_t high);
// One of `words`, exactly.
CLI::Validator one_of(std::vector<std::string> words);
// Anything but the empty text.
CLI::Validator not_empty();

}  // namespace kib::options
