// SPDX-License-Identifier: MIT
// Memory blocks: the scroll-back block and the pick lists' tables and screen copies all come
// from DOS. The first request of a run first shrinks the program's own block, which DOS made
// as large as all free memory, so that requests can succeed at all.
#pragma once

#include <cstdint>
#include <optional>

#include "console/dosmemory.h"

namespace kib {

// The reserve kept above the program's image: a start (bytes from the stack segment) and a
// size, with the size less 2 in its first word.
struct NearHeap {
  std::uint16_t start = 0;
  std::uint16_t size = 0;
};

struct MemoryState {
  bool SetupDone = false;
  NearHeap heap;
};

// A block of at least `bytes` bytes (raised to whole paragraphs), or nothing.
std::optional<std::uint16_t> get_block(DosMemory& memory, MemoryState& state, std::uint32_t bytes);
// `segment` becomes the new block, or 0 when none could be had.
void allocdos(DosMemory& memory, MemoryState& state, std::int32_t& bytes, std::uint16_t& segment);
// Releases `segment`; `status` becomes 0 or DOS's error code.
void freedos(DosMemory& memory, std::uint16_t& segment, std::int16_t& status);
// Shrinks the program's block to its image and a 32 KB reserve, giving the rest back to DOS.
void memory_setup(DosMemory& memory, MemoryState& state);

}  // namespace kib
