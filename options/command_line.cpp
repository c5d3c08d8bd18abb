// SPDX-License-Identifier: MIT
#include "options/command_line.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "console/pc/printable_text.h"

namespace kib::options {
namespace {

std::string in_quotes(std::string_view word) {
  return "'" + printable_text(word) + "'";
}

// CLI11 names the option at fault before the first ": " of its message.
struct NamedFault {
  std::string option;
  std::string rest;
};

NamedFault split_at_name(const std::string& message) {
  const std::size_t colon = message.find(": ");
  if (colon == std::string::npos) return {{}, message};
  return {message.substr(0, colon), message.substr(colon + 2)};
}

bool is_option_word(std::string_view word) {
  return word.size() > 1 && word.front() == '-' && word != "--";
}

}  // namespace

CommandLine::CommandLine() {
  app_.set_help_flag();
  // Unknown words are kept to be named, not refused on CLI11's terms.
  app_.allow_extras();
  // An option given twice takes the last value, as the shell's tools do.
  app_.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  // A flag is given or not: "--ice=maybe" is a fault, not a way to turn it off.
  app_.option_defaults()->disable_flag_override();
  app_.add_flag("-h,--help", help_);
  app_.add_flag("-V,--version", version_);
}

CLI::Option* CommandLine::add_flag_with_value(const std::string& name, std::string& value,
                                              const std::string& default_value,
                                              std::vector<std::string> values) {
  flags_with_values_.push_back({name, values});
  return app_.add_flag(name + "{" + default_value + "}", value)
      ->disable_flag_override(false)
      ->check(one_of(std::move(values)));
}

std::vector<std::string> CommandLine::with_flag_values_joined(int argc,
                                                              const char* const* argv) const {
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--") {
      words.insert(words.end(), argv + i, argv + argc);
      break;
    }
    words.push_back(word);
    if (i + 1 >= argc) continue;
    for (const FlagValues& flag : flags_with_values_) {
      const auto& values = flag.values;
      if (word == flag.name &&
          std::find(values.begin(), values.end(), argv[i + 1]) != values.end()) {
        words.back() += std::string("=") + argv[++i];
        break;
      }
    }
  }
  return words;
}

Reading CommandLine::read(int argc, const char* const* argv) {
  const std::vector<std::string> joined = with_flag_values_joined(argc, argv);
  std::vector<const char*> words = {argc > 0 ? argv[0] : ""};
  for (const std::string& word : joined) words.push_back(word.c_str());
  Reading reading = read_words(static_cast<int>(words.size()), words.data());
  // Whatever else is wrong or asked, an unknown option is named first.
  if (const std::string unknown = first_unknown_option(); !unknown.empty()) {
    return {Asked::kFault, in_quotes(unknown) + ": unknown option"};
  }
  if (reading.asked != Asked::kRun) return reading;
  if (help_) return {Asked::kHelp, {}};
  if (version_) return {Asked::kVersion, {}};
  return reading;
}

Reading CommandLine::read_words(int argc, const char* const* argv) {
  try {
    app_.parse(argc, argv);
  } catch (const CLI::ExcludesError& error) {
    // "A excludes B": B is named as the word at fault, A as what it conflicts with.
    const std::string message = error.what();
    const std::size_t between = message.find(" excludes ");
    if (between == std::string::npos) return {Asked::kFault, message};
    return {Asked::kFault, in_quotes(message.substr(between + 10)) + ": conflicts with " +
                               in_quotes(message.substr(0, between))};
  } catch (const CLI::ArgumentMismatch& error) {
    // "NAME: 1 required TEXT missing", or "NAME was given a disallowed flag override".
    const std::string message = error.what();
    const std::string option = declared_name(message.substr(0, message.find_first_of(": ")));
    if (option.empty()) return {Asked::kFault, message};
    const bool flag_given_a_value = message.find("flag override") != std::string::npos;
    return {Asked::kFault,
            in_quotes(option) + (flag_given_a_value ? ": takes no value" : ": missing value")};
  } catch (const CLI::ValidationError& error) {
    const NamedFault fault = split_at_name(error.what());
    if (declared_name(fault.option) != fault.option) return {Asked::kFault, error.what()};
    return {Asked::kFault, in_quotes(fault.option) + ": " + fault.rest};
  } catch (const CLI::ParseError& error) {
    return {Asked::kFault, error.what()};
  }
  return {};
}

// The option CLI11 names, as the command line writes it: CLI11 names a flag given a value
// without its dashes. Empty when no option declared has that name.
std::string CommandLine::declared_name(const std::string& named) const {
  for (const std::string& word : {named, "--" + named, "-" + named}) {
    if (app_.get_option_no_throw(word) != nullptr) return word;
  }
  return {};
}

std::string CommandLine::first_unknown_option() const {
  for (const std::string& word : app_.remaining()) {
    if (is_option_word(word)) return word;
  }
  return {};
}

CLI::Validator whole_number(std::uint64_t low, std::uint64_t high) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high);
  return CLI::Validator(
      [low, high, range](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, fault] = std::from_chars(text.data(), end, value);
        if (fault == std::errc::invalid_argument || stop != end) {
          return in_quotes(text) + " is not a whole number";
        }
        if (fault == std::errc::result_out_of_range || value < low || value > high) {
          return in_quotes(text) + " is out of range, " + range;
        }
        // Written again without leading zeros, which CLI11 would read as octal.
        text = std::to_string(value);
        return {};
      },
      range, "whole number");
}

CLI::Validator one_of(std::vector<std::string> words) {
  std::string choices;
  for (const std::string& word : words) choices += (choices.empty() ? "" : " or ") + word;
  return CLI::Validator(
      [words, choices](const std::string& text) -> std::string {
        for (const std::string& word : words) {
          if (text == word) return {};
        }
        return in_quotes(text) + " is out of range, " + choices;
      },
      choices, "one of");
}

CLI::Validator not_empty() {
  return CLI::Validator(
      [](const std::string& text) -> std::string {
        return text.empty() ? "an empty name" : std::string{};
      },
      "a name", "not empty");
}

bool write_out(std::string_view program, std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
                       std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
  if (!written) {
    std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n",
                 static_cast<int>(program.size()), program.data(), std::strerror(errno));
  }
  return written;
}

}  // namespace kib::options
