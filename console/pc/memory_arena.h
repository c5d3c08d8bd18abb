// SPDX-License-Identifier: MIT
// Conventional memory kept in a byte array and handed out in paragraphs, as DOS does: at start
// the program's own block owns all free memory, so nothing can be had until it shrinks.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <span>

#include "console/dosmemory.h"

namespace kib {

class MemoryArena final : public DosMemory {
 public:
  // Paragraph at which the program's prefix lies, and the size of its image before the
  // set-up segment; the set-up segment lies 767 paragraphs above the stack segment.
  static constexpr std::uint16_t kPrefix = 0x0800;
  static constexpr std::uint16_t kStackSegment = kPrefix + 0x0410;
  static constexpr std::uint16_t kSetupSegment = kStackSegment + 767;
  static constexpr std::uint32_t kConventionalParagraphs = 0xA000;  // 640 KB

  // `end_paragraph` is where memory ends: a smaller value starves the program.
  explicit MemoryArena(std::uint32_t end_paragraph = kConventionalParagraphs);

  DosError allocate(std::uint16_t paragraphs, std::uint16_t& segment,
                    std::uint16_t& largest) override;
  DosError release(std::uint16_t segment) override;
  DosError resize(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t& largest) override;
  std::uint16_t program_prefix() override { return kPrefix; }
  ProgramImage program_image() override { return {kPrefix, kStackSegment, kSetupSegment}; }
  std::span<std::uint8_t> block(std::uint16_t segment) override;

  // What a test looks at: free paragraphs in all, and the blocks handed out besides the
  // program's own.
  std::uint32_t free_paragraphs() const;
  std::size_t allocated_blocks() const;
  std::uint32_t program_block_paragraphs() const;

 private:
  struct Block {
    std::uint32_t paragraphs;
    bool free;
  };
  std::uint16_t largest_free() const;
  void merge_free_neighbours(std::map<std::uint32_t, Block>::iterator at);

  struct FreeBytes {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  // Zeroed by the system (calloc takes fresh pages for a block this large), not filled here:
  // only the pages that are used are ever touched.
  std::size_t size_;
  std::unique_ptr<std::uint8_t[], FreeBytes> bytes_;
  std::map<std::uint32_t, Block> blocks_;  // by first paragraph, covering prefix to the end
};

}  // namespace kib
