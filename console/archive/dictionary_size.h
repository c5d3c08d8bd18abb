// SPDX-License-Identifier: MIT
// How much memory a pack's decompressor asks for, as the headers declare it before any data
// is decompressed: the largest dictionary (or PPMd model) among an xz stream's blocks, among a
// 7z pack's coders, or among a ZIP's LZMA and XZ entries, or a zstd frame's window. The
// decompressors take that much whatever the entries' sizes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/archive/zip_directory.h"

namespace kib {

// The most a pack may ask its decompressor to hold.
inline constexpr std::uint64_t kMostDictionaryBytes = 256u * 1024 * 1024;

// The dictionary the decompressor of the file on `fd` would hold, when its headers tell: an xz
// stream around a pack, a 7z pack, a ZIP's LZMA and XZ entries, or the window of the first
// frame of a zstd stream around a pack.
std::optional<std::uint64_t> declared_dictionary_size(int fd, std::uint64_t file_size);
// The same for the regular file at `path`: 0 when it declares none, or cannot be read.
std::uint64_t declared_dictionary_size(const std::string& path);

// The largest dictionary of the xz stream (or streams, one after another) that the file on
// `fd` is, from its index and its blocks' headers; nothing when they cannot be read.
std::optional<std::uint64_t> xz_dictionary_size(int fd, std::uint64_t file_size);

// The largest dictionary that the entries of the ZIP on `fd` compressed with LZMA or XZ declare
// at the start of their data; nothing when one cannot be read.
std::optional<std::uint64_t> zip_dictionary_size(int fd, const ZipDirectory& directory);

// The largest dictionary or model of the 7z pack on `fd`: its header's coders and, when the
// header is packed with LZMA or LZMA2 (as 7z packs it), the coders of every folder it lists;
// nothing when the headers cannot be read.
std::optional<std::uint64_t> seven_zip_dictionary_size(int fd, std::uint64_t file_size);

}  // namespace kib
