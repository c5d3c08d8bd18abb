// SPDX-License-Identifier: MIT
#include "console/pc/dos_time.h"

namespace kib {

// Range-checks the local year before packing, since the 7-bit year field reaches only from 1980 to
// 2107; a time that cannot be converted gets the same stamp as one before 1980.
DosStamp dos_stamp(std::time_t when) {
  std::tm local{};
  if (::localtime_r(&when, &local) == nullptr) return {0, (1 << 5) | 1};
  const int year = local.tm_year + 1900;
  if (year < 1980) return {0, (1 << 5) | 1};
  if (year > 2107) return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  return {
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2)),
      static_cast<std::uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday)};
}

}  // namespace kib
