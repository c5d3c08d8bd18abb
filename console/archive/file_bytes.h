// SPDX-License-Identifier: MIT
// Bytes of a pack read at a given place, and the little-endian fields its formats store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kib {

// Fills `out` from the file open on `fd`, starting `at` bytes in; false when the file ends
// first or cannot be read.
bool read_at(int fd, std::uint64_t at, std::span<std::uint8_t> out);

// The unsigned number stored little-endian in the `width` bytes of `bytes` from `at`.
std::uint64_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, int width);

}  // namespace kib
