// SPDX-License-Identifier: MIT
// Reading a file's bytes front to back without ever reading past their end: every read says
// first whether the bytes are there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kib {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool has(std::size_t count) const { return bytes_.size() - at_ >= count; }
  std::size_t left() const { return bytes_.size() - at_; }

  // Each read takes bytes that has() said are there.
  std::uint8_t byte() { return bytes_[at_++]; }
  std::uint16_t little16() {
    const unsigned low = byte();
    return static_cast<std::uint16_t>(low | unsigned{byte()} << 8);
  }
  std::uint32_t big32() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | byte();
    return value;
  }
  std::span<const std::uint8_t> take(std::size_t count) {
    const auto taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }
  void skip(std::size_t count) { at_ += count; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

}  // namespace kib
