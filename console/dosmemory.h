// SPDX-License-Identifier: MIT
// The DOS memory-block services (INT 21h 48h, 49h, 4Ah, 62h), counted in 16-byte paragraphs.
#pragma once

#include <cstdint>
#include <span>

#include "console/dosfile.h"

namespace kib {

inline constexpr std::uint32_t kParagraphBytes = 16;

// Where the running program's image lies, as the loader placed it: the program's block starts
// at its prefix; the stack segment holds the stack and the pick lists' data; the set-up
// segment is the image's last, needed only until memory has been set up.
struct ProgramImage {
  std::uint16_t prefix;
  std::uint16_t stack_segment;
  std::uint16_t setup_segment;
};

class DosMemory {
 public:
  virtual ~DosMemory() = default;

  // 48h: on success `segment` is the new block's first paragraph; on failure `largest` is the
  // largest block that could be had.
  virtual DosError allocate(std::uint16_t paragraphs, std::uint16_t& segment,
                            std::uint16_t& largest) = 0;
  // 49h.
  virtual DosError release(std::uint16_t segment) = 0;
  // 4Ah: grows or shrinks the block that starts at `segment`.
  virtual DosError resize(std::uint16_t segment, std::uint16_t paragraphs,
                          std::uint16_t& largest) = 0;
  // 62h.
  virtual std::uint16_t program_prefix() = 0;

  virtual ProgramImage program_image() = 0;

  // The bytes of the block that starts at `segment`, as a flat array (empty for no block).
  virtual std::span<std::uint8_t> block(std::uint16_t segment) = 0;
};

}  // namespace kib
