// SPDX-License-Identifier: MIT
#include "console/pc/memory_arena.h"

#include <algorithm>
#include <new>

namespace kib {

// Hands out paragraphs first fit from a map of blocks keyed by first paragraph. The constructor
// enters one allocated block from the prefix to the end of memory, so allocate fails until resize
// cuts a free tail off it. Releasing and shrinking join free neighbours, which lets a growing
// resize look no further than the next block.
MemoryArena::MemoryArena(std::uint32_t end_paragraph)
    : size_(static_cast<std::size_t>(std::max<std::uint32_t>(end_paragraph, kPrefix + 1)) *
            kParagraphBytes),
      bytes_(static_cast<std::uint8_t*>(std::calloc(size_, 1))) {
  if (!bytes_) throw std::bad_alloc();
  const std::uint32_t end = static_cast<std::uint32_t>(size_ / kParagraphBytes);
  blocks_[kPrefix] = Block{end - kPrefix, false};
}

std::uint16_t MemoryArena::largest_free() const {
  std::uint32_t largest = 0;
  for (const auto& [start, block] : blocks_) {
    if (block.free) largest = std::max(largest, block.paragraphs);
  }
  return static_cast<std::uint16_t>(std::min<std::uint32_t>(largest, 0xFFFF));
}

DosError MemoryArena::allocate(std::uint16_t paragraphs, std::uint16_t& segment,
                               std::uint16_t& largest) {
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
    Block& block = it->second;
    // A request for zero paragraphs fits no block and so ends in the failure below.
    if (!block.free || block.paragraphs < paragraphs || paragraphs == 0) continue;
    if (block.paragraphs > paragraphs) {
      // The remainder becomes a free block of its own: 100h taken from 300h at 1000h leaves 200h
      // at 1100h. Inserting into the map keeps `block` valid.
      blocks_[it->first + paragraphs] = Block{block.paragraphs - paragraphs, true};
    }
    block = Block{paragraphs, false};
    segment = static_cast<std::uint16_t>(it->first);
    return dos_error::kNone;
  }
  largest = largest_free();
  return dos_error::kInsufficientMemory;
}

// The following block is absorbed first, because joining with the previous one erases `at`;
// callers must not use their iterator afterwards.
void MemoryArena::merge_free_neighbours(std::map<std::uint32_t, Block>::iterator at) {
  auto next = std::next(at);
  if (next != blocks_.end() && next->second.free) {
    at->second.paragraphs += next->second.paragraphs;
    blocks_.erase(next);
  }
  if (at != blocks_.begin()) {
    auto previous = std::prev(at);
    if (previous->second.free) {
      previous->second.paragraphs += at->second.paragraphs;
      blocks_.erase(at);
    }
  }
}

DosError MemoryArena::release(std::uint16_t segment) {
  auto it = blocks_.find(segment);
  // Only the exact first paragraph of an allocated block is accepted, so a second release of the
  // same segment fails here.
  if (it == blocks_.end() || it->second.free) return dos_error::kInvalidBlock;
  it->second.free = true;
  merge_free_neighbours(it);
  return dos_error::kNone;
}

DosError MemoryArena::resize(std::uint16_t segment, std::uint16_t paragraphs,
                             std::uint16_t& largest) {
  auto it = blocks_.find(segment);
  if (it == blocks_.end() || it->second.free) return dos_error::kInvalidBlock;
  Block& block = it->second;
  if (paragraphs <= block.paragraphs) {
    if (paragraphs < block.paragraphs) {
      // Shrinking the block at 0800h from 500h to 200h frees 300h at 0A00h, which then joins a
      // free block behind it.
      auto rest =
          blocks_.emplace(it->first + paragraphs, Block{block.paragraphs - paragraphs, true}).first;
      block.paragraphs = paragraphs;
      merge_free_neighbours(rest);
    }
    return dos_error::kNone;
  }
  auto next = std::next(it);
  // A block grows only in place, into the free block right after it; on failure it keeps its size
  // and `largest` reports this room.
  const std::uint32_t room =
      block.paragraphs +
      ((next != blocks_.end() && next->second.free) ? next->second.paragraphs : 0);
  if (room < paragraphs) {
    largest = static_cast<std::uint16_t>(std::min<std::uint32_t>(room, 0xFFFF));
    return dos_error::kInsufficientMemory;
  }
  const std::uint32_t left_over = room - paragraphs;
  // The old free entry goes before the remainder is entered under its new start: 100h with 80h
  // free behind it, grown to 140h, leaves 40h.
  if (next != blocks_.end() && next->second.free) blocks_.erase(next);
  block.paragraphs = paragraphs;
  if (left_over > 0) blocks_[it->first + paragraphs] = Block{left_over, true};
  return dos_error::kNone;
}

std::span<std::uint8_t> MemoryArena::block(std::uint16_t segment) {
  auto it = blocks_.find(segment);
  if (it == blocks_.end() || it->second.free) return {};
  // The array starts at paragraph 0, not at the prefix, so a segment times 16 is directly its
  // offset.
  return {bytes_.get() + static_cast<std::size_t>(segment) * kParagraphBytes,
          static_cast<std::size_t>(it->second.paragraphs) * kParagraphBytes};
}

std::uint32_t MemoryArena::free_paragraphs() const {
  std::uint32_t total = 0;
  for (const auto& [start, block] : blocks_) {
    if (block.free) total += block.paragraphs;
  }
  return total;
}

std::size_t MemoryArena::allocated_blocks() const {
  return static_cast<std::size_t>(
             std::count_if(blocks_.begin(), blocks_.end(),
                           [](const auto& entry) { return !entry.second.free; })) -
         1;
}

std::uint32_t MemoryArena::program_block_paragraphs() const {
  return blocks_.at(kPrefix).paragraphs;
}

}  // namespace kib
