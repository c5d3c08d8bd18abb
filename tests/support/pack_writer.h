// SPDX-License-Identifier: MIT
// Art packs written with libarchive's writer, for tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kib::test {

struct PackMember {
  std::string path;
  std::string content;
  bool stored = false;             // ZIP: kept uncompressed rather than deflated
  bool directory = false;          // a folder entry; `content` is not used
  bool unsized = false;            // ZIP: the local header leaves the size to the data descriptor
  std::uint64_t claimed_size = 0;  // tar: sparse, of this size, `content` first, zeros after
  bool encrypted = false;          // ZIP: the whole pack encrypted (traditional cipher, "secret")
  bool aes = false;                // ZIP, with `encrypted`: WinZip's AES-256 cipher instead
};

enum class PackFormat { kZip, kTarGz, kTarXz, kSevenZip, kIso9660, kTarBz2 };

// The format's name as a test case is named after it: "Zip", "TarGz", ...
std::string pack_format_name(PackFormat format);

// Writes `members` in order to `file`, with the writer's compression option when one is
// given ("copy" for a 7z pack stored as it is); throws on failure.
void write_pack(const std::string& file, PackFormat format, const std::vector<PackMember>& members,
                const char* compression = nullptr);

}  // namespace kib::test
