// SPDX-License-Identifier: MIT
// Time and date as DOS packs them in a directory entry.
#pragma once

#include <cstdint>
#include <ctime>

namespace kib {

struct DosStamp {
  std::uint16_t time = 0;  // hours << 11 | minutes << 5 | seconds / 2
  std::uint16_t date = 0;  // (year - 1980) << 9 | month << 5 | day
};

// Local time packed the DOS way; times before 1980 show as its first moment, times past 2107
// as the last one DOS can hold.
DosStamp dos_stamp(std::time_t when);

}  // namespace kib
