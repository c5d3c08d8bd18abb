// SPDX-License-Identifier: MIT
// The BIOS data area (segment 0040h) and the colour adapter's status port.
#pragma once

#include <cstdint>

namespace kib {

namespace bios_data {
inline constexpr std::uint16_t kEquipment = 0x10;
inline constexpr std::uint16_t kColumns = 0x4A;  // a word: its high byte at 4Bh
inline constexpr std::uint16_t kLastRow = 0x84;
inline constexpr std::uint16_t kAdapterInfo = 0x87;
}  // namespace bios_data

inline constexpr std::uint16_t kColourStatusPort = 0x3DA;
inline constexpr std::uint8_t kRetraceBit = 0x01;  // set while the beam is in a retrace

class BiosData {
 public:
  virtual ~BiosData() = default;
  virtual std::uint8_t data_byte(std::uint16_t offset) = 0;  // 0040:offset
  virtual std::uint8_t read_port(std::uint16_t port) = 0;
};

}  // namespace kib
