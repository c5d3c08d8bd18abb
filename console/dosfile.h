// The DOS file and directory-search services (INT 21h 3Dh, 3Eh, 3Fh, 2Fh, 4Eh, 4Fh).
#pragma once

#include <array>
#include <cstdint>

namespace kib {

// A DOS error code; 0 is success.
using DosError = std::uint16_t;

namespace dos_error {
inline constexpr DosError kNone = 0;
inline constexpr DosError kInvalidFunction = 1;
inline constexpr DosError kFileNotFound = 2;
inline constexpr DosError kPathNotFound = 3;
inline constexpr DosError kTooManyOpenFiles = 4;
inline constexpr DosError kAccessDenied = 5;
inline constexpr DosError kInvalidHandle = 6;
inline constexpr DosError kMemoryBlocksDestroyed = 7;
inline constexpr DosError kInsufficientMemory = 8;
inline constexpr DosError kInvalidBlock = 9;
inline constexpr DosError kInvalidAccess = 12;
inline constexpr DosError kNoMoreFiles = 18;
inline constexpr DosError kReadFault = 30;
}  // namespace dos_error

namespace dos_attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolume = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
}  // namespace dos_attr

inline constexpr std::uint8_t kReadAccess = 0;

// The disk transfer area as find first / find next fill it.
struct TransferArea {
  std::array<std::uint8_t, 21> search_state{};  // private to the search
  std::uint8_t attribute = 0;
  std::uint16_t time = 0;
  std::uint16_t date = 0;
  std::uint32_t size = 0;
  std::array<char, 13> name{};  // NAME.EXT, NUL-terminated, at most 12 characters
};

class DosFiles {
 public:
  virtual ~DosFiles() = default;

  // 3Dh: opens a NUL-terminated name; on success `handle` is set and 0 returned.
  virtual DosError open(const char* name, std::uint8_t access, std::uint16_t& handle) = 0;
  // 3Fh: reads up to `count` bytes; `got` is 0 at end of file.
  virtual DosError read(std::uint16_t handle, std::uint8_t* buffer, std::uint16_t count,
                        std::uint16_t& got) = 0;
  // 3Eh: releases the handle.
  virtual DosError close(std::uint16_t handle) = 0;

  // 2Fh: where search results arrive.
  virtual TransferArea& transfer_area() = 0;
  // 4Eh and 4Fh: one matching entry per call into the transfer area; kNoMoreFiles (carry)
  // when no more match.
  virtual DosError find_first(const char* mask, std::uint16_t attribute) = 0;
  virtual DosError find_next() = 0;
};

}  // namespace kib
