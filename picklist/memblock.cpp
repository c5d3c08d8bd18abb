// SPDX-License-Identifier: MIT
#include "picklist/memblock.h"

#include <algorithm>

namespace kib {
namespace {

// Shrinks the program's own block once, then serves requests for memory in whole paragraphs. A
// request goes through get_block, directly or by way of allocdos, and get_block runs memory_setup
// first while MemoryState says it has not been done. A refusal comes back as no value, or from
// allocdos as segment 0.
constexpr std::uint32_t kReserveParagraphs = 2048;  // 32 KB above the image
constexpr std::uint32_t kMostFromStack = 4096;      // never more than 64 KB from the stack
constexpr std::uint32_t kLargestReserve = 32767;

}  // namespace

void memory_setup(DosMemory& memory, MemoryState& state) {
  const std::uint16_t prefix = memory.program_prefix();
  const ProgramImage image = memory.program_image();
  const std::uint16_t image_span =
      static_cast<std::uint16_t>(image.setup_segment - image.stack_segment);
  const std::uint32_t end =
      image.stack_segment +
      std::min<std::uint32_t>(image_span + kReserveParagraphs, kMostFromStack);
  std::uint16_t largest = 0;
  memory.resize(prefix, static_cast<std::uint16_t>(end - prefix), largest);  // answer not used

  // A span of 1000 paragraphs leaves 2048 above the image, 32768 bytes, held to 32767. A span of
  // 3000 meets the 4096 limit and leaves 1096, or 17536 bytes; from 4096 on nothing is left.
  const std::uint32_t reserve_bytes =
      end > image.setup_segment ? (end - image.setup_segment) * kParagraphBytes : 0;
  state.heap.start = static_cast<std::uint16_t>(image_span * kParagraphBytes);
  state.heap.size = static_cast<std::uint16_t>(std::min(reserve_bytes, kLargestReserve));
  const std::span<std::uint8_t> program = memory.block(prefix);
  const std::size_t first_word = (image.setup_segment - prefix) * std::size_t{kParagraphBytes};
  if (state.heap.size >= 2 && first_word + 1 < program.size()) {
    const std::uint16_t free_bytes = static_cast<std::uint16_t>(state.heap.size - 2);
    // Low byte first: 32767 less 2 is 7FFDh, stored as FDh, 7Fh.
    program[first_word] = static_cast<std::uint8_t>(free_bytes);
    program[first_word + 1] = static_cast<std::uint8_t>(free_bytes >> 8);
  }
}

std::optional<std::uint16_t> get_block(DosMemory& memory, MemoryState& state, std::uint32_t bytes) {
  if (!state.SetupDone) {
    memory_setup(memory, state);
    state.SetupDone = true;
  }
  // Added in 64 bits, since in 32 bits FFFFFFFFh + 15 would wrap to 14 and pass as 0 paragraphs.
  // 17 bytes make 2 paragraphs.
  const std::uint64_t paragraphs = (std::uint64_t{bytes} + 15) / kParagraphBytes;
  if (paragraphs >= 0x10000) return std::nullopt;
  std::uint16_t segment = 0;
  std::uint16_t largest = 0;
  if (memory.allocate(static_cast<std::uint16_t>(paragraphs), segment, largest) !=
      dos_error::kNone) {
    return std::nullopt;
  }
  return segment;
}

void allocdos(DosMemory& memory, MemoryState& state, std::int32_t& bytes, std::uint16_t& segment) {
  // A negative count turns into 2^31 bytes or more, beyond the 65535 paragraphs get_block can ask
  // for, so it gives 0.
  segment = get_block(memory, state, static_cast<std::uint32_t>(bytes)).value_or(0);
}

void freedos(DosMemory& memory, std::uint16_t& segment, std::int16_t& status) {
  status = static_cast<std::int16_t>(memory.release(segment));
}

}  // namespace kib
