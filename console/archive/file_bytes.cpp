// SPDX-License-Identifier: MIT
#include "console/archive/file_bytes.h"

#include <unistd.h>

#include <cerrno>

namespace kib {

// Positioned reads that repeat pread until the span is full, leaving the descriptor's own offset
// alone, and integer decoding that leaves bounds to the caller.
bool read_at(int fd, std::uint64_t at, std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got =
        ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(at + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::uint64_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
  std::uint64_t value = 0;
  // Highest byte first: 34 12 with width 2 gives 0x12, then 0x1234.
  for (int k = width - 1; k >= 0; --k) value = value << 8 | bytes[at + static_cast<std::size_t>(k)];
  return value;
}

}  // namespace kib
