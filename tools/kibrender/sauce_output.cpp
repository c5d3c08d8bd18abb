// SPDX-License-Identifier: MIT
#include "tools/kibrender/sauce_output.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <span>
#include <string_view>

#include "console/pc/cp437.h"
#include "console/translate/translating_files.h"
#include "sauce/sauce.h"

namespace kibrender {
namespace {

using Json = nlohmann::ordered_json;

// A fixed-width text field: trailing spaces and NULs are padding.
template <std::size_t N>
std::string text_of(const std::array<std::uint8_t, N>& field) {
  std::size_t end = N;
  while (end > 0 && (field[end - 1] == ' ' || field[end - 1] == 0)) --end;
  return kib::cp437_text(std::span(field.data(), end));
}

Json record_json(const std::string& argument, std::string_view format, const kib::SauceInfo& info) {
  const kib::SauceRecord& r = info.record;
  Json comments = Json::array();
  for (const auto& line : info.comments) comments.push_back(text_of(line));
  return Json{{"file", argument},
              {"format", format},
              {"title", text_of(r.title)},
              {"author", text_of(r.author)},
              {"group", text_of(r.group)},
              {"date", text_of(r.date)},
              {"datatype", r.data_type},
              {"filetype", r.file_type},
              {"tinfo", r.tinfo},
              {"flags", r.flags},
              {"ice", kib::sauce_wants_ice(r)},
              {"font", text_of(r.font)},
              {"comments", std::move(comments)}};
}

// The library writes every value: ASCII only, so each control character (C0, DEL, C1) and every
// other character past 7Eh is escaped, and bytes of a name that are not UTF-8 become U+FFFD.
// Items are spaced the way the lines are documented: ", " between them, ": " after a key.
void append_value(std::string& out, const Json& value) {
  const auto dump = [](const Json& v) {
    return v.dump(-1, ' ', true, Json::error_handler_t::replace);
  };
  if (value.is_object() || value.is_array()) {
    out += value.is_object() ? '{' : '[';
    bool first = true;
    for (const auto& item : value.items()) {
      if (!first) out += ", ";
      first = false;
      if (value.is_object()) out += dump(item.key()) + ": ";
      append_value(out, item.value());
    }
    out += value.is_object() ? '}' : ']';
    return;
  }
  out += dump(value);
}

void print_line(const Json& object) {
  std::string line;
  append_value(line, object);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
}

// The format the open file is recognised as, from its first bytes (read here, past a Ctrl-Z,
// which XBin's signature holds), its own name and its record.
std::string_view format_of(ArgumentFiles& files, std::uint16_t handle) {
  std::array<std::uint8_t, 16> first{};
  std::uint16_t got = 0;
  files.read_past_text_end(handle);
  files.read(handle, first.data(), first.size(), got);
  return kib::format_name(kib::format_of_open_file(files, handle, {first.data(), got}));
}

}  // namespace

// The first bytes are read so that a file that opens but cannot be read (an encrypted entry)
// is told from one without a record.
int print_sauce(ArgumentFiles& files) {
  int status = 0;
  for (std::size_t index = 0; index < files.arguments().size(); ++index) {
    const std::string& argument = files.arguments()[index];
    std::uint16_t handle = 0;
    if (files.open(std::to_string(index).c_str(), kib::kReadAccess, handle) ==
        kib::dos_error::kNone) {
      const std::string_view format = format_of(files, handle);
      if (files.problems()[index].empty()) {
        const kib::SauceInfo* info = files.sauce_of(handle);
        print_line(info != nullptr
                       ? record_json(argument, format, *info)
                       : Json{{"file", argument}, {"format", format}, {"sauce", nullptr}});
      }
      files.close(handle);
    }
    if (!files.problems()[index].empty()) {
      print_line(Json{{"file", argument}, {"error", files.problems()[index]}});
      status = 1;
    }
  }
  return status;
}

}  // namespace kibrender
