// SPDX-License-Identifier: MIT
// SAUCE trailers made up in tests: the 128-byte record and the comment block before it.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kib::test {

struct SauceFields {
  std::string title = "Title";
  std::string author;
  std::string group;
  std::string date = "20261222";
  std::uint32_t file_size = 0;
  std::uint8_t data_type = 1;  // character
  std::uint8_t file_type = 1;  // ANSi
  std::array<std::uint16_t, 4> tinfo{80, 25, 0, 0};
  std::uint8_t comment_lines = 0;
  std::uint8_t flags = 0;
  std::string font;
};

// The record: "SAUCE00", then each field at its offset, text fields padded with spaces (the
// font name with NULs), numbers little-endian.
inline std::string sauce_record(const SauceFields& f) {
  std::string r(128, ' ');
  const auto put = [&r](std::size_t at, const std::string& text, std::size_t width) {
    r.replace(at, std::min(text.size(), width), text.substr(0, width));
  };
  const auto put16 = [&r](std::size_t at, std::uint16_t v) {
    r[at] = static_cast<char>(v & 0xFF);
    r[at + 1] = static_cast<char>(v >> 8);
  };
  put(0, "SAUCE00", 7);
  put(7, f.title, 35);
  put(42, f.author, 20);
  put(62, f.group, 20);
  put(82, f.date, 8);
  put16(90, static_cast<std::uint16_t>(f.file_size & 0xFFFF));
  put16(92, static_cast<std::uint16_t>(f.file_size >> 16));
  r[94] = static_cast<char>(f.data_type);
  r[95] = static_cast<char>(f.file_type);
  for (std::size_t i = 0; i < 4; ++i) put16(96 + 2 * i, f.tinfo[i]);
  r[104] = static_cast<char>(f.comment_lines);
  r[105] = static_cast<char>(f.flags);
  r.replace(106, 22, std::string(22, '\0'));
  put(106, f.font, 22);
  return r;
}

// "COMNT" and each line padded with spaces to 64 bytes.
inline std::string comment_block(const std::vector<std::string>& lines) {
  std::string block = "COMNT";
  for (const std::string& line : lines) {
    std::string padded = line.substr(0, 64);
    padded.resize(64, ' ');
    block += padded;
  }
  return block;
}

}  // namespace kib::test
