// SPDX-License-Identifier: MIT
#include "formats/art_format.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace kib {
namespace {

// Decides which art format a file holds from three sources: its first bytes, its SAUCE values and
// its name. They are asked in that order, and the first to give an answer wins. Each helper
// returns nothing when it cannot tell, which passes the question on, and ANSI is the answer when
// all of them fail.
bool starts_with(std::span<const std::uint8_t> bytes, std::string_view signature) {
  return bytes.size() >= signature.size() &&
         std::equal(signature.begin(), signature.end(), bytes.begin(),
                    [](char s, std::uint8_t b) { return static_cast<std::uint8_t>(s) == b; });
}

// The extension of the name's last part, in upper case; empty when it has none.
std::string upper_extension(std::string_view name) {
  // Directories are cut off first, with either kind of slash, so that the dot in "my.art/logo" is
  // not taken for an extension.
  const std::size_t part = name.find_last_of("/\\");
  if (part != std::string_view::npos) name.remove_prefix(part + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    // Only ASCII letters are changed, so the result does not depend on the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return extension;
}

std::optional<ArtFormat> format_of_signature(std::span<const std::uint8_t> start,
                                             std::string_view extension) {
  if (starts_with(start, "XBIN\x1A")) return ArtFormat::kXBin;
  if (starts_with(start, "\x18TUNDRA24")) return ArtFormat::kTundraDraw;
  // This signature counts only together with the extension. The literal is split because "\x041"
  // would be read as one hex escape, the letter A.
  if (extension == "IDF" && starts_with(start,
                                        "\x04"
                                        "1.4"))
    return ArtFormat::kIdf;
  return std::nullopt;
}

std::optional<ArtFormat> format_of_sauce(const SauceValues& sauce) {
  constexpr std::uint8_t kCharacter = 1, kBinaryText = 5, kXBin = 6;
  // For these two data types the file type is not looked at; it matters only for character files
  // below.
  if (sauce.data_type == kBinaryText) return ArtFormat::kBin;
  if (sauce.data_type == kXBin) return ArtFormat::kXBin;
  if (sauce.data_type != kCharacter) return std::nullopt;
  switch (sauce.file_type) {
    case 4:
      return ArtFormat::kPcBoard;
    case 5:
      return ArtFormat::kAvatar;
    case 8:
      return ArtFormat::kTundraDraw;
    default:
      // Other character files are left for the extension to settle.
      return std::nullopt;
  }
}

// Compares exactly, so the extension must already be in upper case. ADF can be recognised only
// here, as neither the signatures nor the SAUCE values lead to it.
std::optional<ArtFormat> format_of_extension(std::string_view extension) {
  static constexpr std::array<std::pair<std::string_view, ArtFormat>, 7> kExtensions = {{
      {"XB", ArtFormat::kXBin},
      {"BIN", ArtFormat::kBin},
      {"ADF", ArtFormat::kAdf},
      {"IDF", ArtFormat::kIdf},
      {"TND", ArtFormat::kTundraDraw},
      {"PCB", ArtFormat::kPcBoard},
      {"AVT", ArtFormat::kAvatar},
  }};
  for (const auto& [name, format] : kExtensions) {
    if (name == extension) return format;
  }
  return std::nullopt;
}

}  // namespace

ArtFormat recognise_format(std::span<const std::uint8_t> start, std::string_view name,
                           const std::optional<SauceValues>& sauce) {
  const std::string extension = upper_extension(name);
  // Content outranks labels: a file named "logo.bin" that starts with the XBin signature is an
  // XBin.
  if (const auto format = format_of_signature(start, extension)) return *format;
  if (sauce) {
    if (const auto format = format_of_sauce(*sauce)) return *format;
  }
  return format_of_extension(extension).value_or(ArtFormat::kAnsi);
}

std::string_view format_name(ArtFormat format) {
  // Without a default case, compilers can warn when a new format has no name here; the return
  // after the switch covers values outside the enumeration.
  switch (format) {
    case ArtFormat::kAnsi:
      return "ANSI";
    case ArtFormat::kBin:
      return "BIN";
    case ArtFormat::kXBin:
      return "XBin";
    case ArtFormat::kAdf:
      return "ADF";
    case ArtFormat::kIdf:
      return "IDF";
    case ArtFormat::kTundraDraw:
      return "TundraDraw";
    case ArtFormat::kPcBoard:
      return "PCBoard";
    case ArtFormat::kAvatar:
      return "Avatar";
  }
  return "ANSI";
}

}  // namespace kib
