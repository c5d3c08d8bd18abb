// SPDX-License-Identifier: MIT
// libFuzzer target: any bytes as the end of a file, whole or as a tail of a longer one. A
// trailer found must start inside the file and at or after the start of the tail, hold no
// more comment lines than the record counts, and be found the same from a longer tail.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sauce/sauce.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte says how much file lies before the bytes given.
  const std::uint64_t before = std::uint64_t{data[0]} * 4096;
  const kib::SauceBytes tail(data + 1, size - 1);
  const std::uint64_t file_size = before + tail.size();
  const auto trailer = kib::find_sauce_trailer(tail, file_size);
  if (!trailer) return 0;
  if (trailer->start > file_size || trailer->start < before) std::abort();
  if (file_size - trailer->start < kib::kSauceRecordSize) std::abort();
  if (trailer->info.comments.size() > trailer->info.record.comment_lines) std::abort();
  // The same file, with the bytes before the tail now given too (as zeros).
  if (before > 0 && before <= 64 * 1024) {
    std::vector<std::uint8_t> whole(before, 0);
    whole.insert(whole.end(), tail.begin(), tail.end());
    const auto again = kib::find_sauce_trailer(whole, file_size);
    if (!again) std::abort();
    if (tail.size() >= kib::kSauceMaxTrailerSize && again->start != trailer->start) std::abort();
  }
  return 0;
}
