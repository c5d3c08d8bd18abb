// SPDX-License-Identifier: MIT
// libFuzzer target: whatever a terminal sends, the input decoder must give the same events
// however the bytes are split between reads, and never a key word 0 (Ctrl-Break).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/terminal/input_decoder.h"

namespace {

std::vector<kib::terminal::InputEvent> decode_in_pieces(const std::uint8_t* data, std::size_t size,
                                                        std::size_t piece) {
  kib::terminal::InputDecoder decoder;
  std::vector<kib::terminal::InputEvent> events;
  for (std::size_t at = 0; at < size; at += piece) {
    const std::size_t n = at + piece < size ? piece : size - at;
    decoder.feed({data + at, n}, events);
  }
  decoder.flush(events);
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 7;
  const auto whole = decode_in_pieces(data + 1, size - 1, size);
  const auto split = decode_in_pieces(data + 1, size - 1, piece);
  if (whole != split) std::abort();
  for (const auto& event : whole) {
    if (event.kind == kib::terminal::InputEvent::Kind::kKey && event.key == 0) std::abort();
  }
  return 0;
}
