// SPDX-License-Identifier: MIT
#include "console/memory/memory_disk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kib {
namespace {

// Checks the in-memory disk's search and its reads through DOS-style calls that report by error
// code. The disk holds the search position and leaves each hit in its transfer area, so this
// helper copies the name out before asking for the next. Any error ends the loop, so a failed
// search looks like one with no matches.
std::vector<std::string> found(MemoryDisk& disk, const char* mask, std::uint16_t attribute) {
  std::vector<std::string> names;
  for (DosError e = disk.find_first(mask, attribute); e == dos_error::kNone; e = disk.find_next()) {
    names.emplace_back(disk.transfer_area().name.data());
  }
  return names;
}

TEST(MemoryDisk, SearchKeepsDirectoryOrderAndFiltersByAttribute) {
  MemoryDisk disk({{".", dos_attr::kDirectory, "", {}, {}},
                   {"..", dos_attr::kDirectory, "", {}, {}},
                   {"ZED.ANS", 0, "z", {}, {}},
                   {"SUB", dos_attr::kDirectory, "", {}, {}},
                   {"SECRET.ANS", dos_attr::kHidden, "s", {}, {}},
                   {"ALPHA.TXT", dos_attr::kReadOnly, "a", {}, {}}});
  EXPECT_EQ(found(disk, "*.*", 0), (std::vector<std::string>{"ZED.ANS", "ALPHA.TXT"}));
  EXPECT_EQ(found(disk, "*.ANS", 0), (std::vector<std::string>{"ZED.ANS"}));
  // Asking for directories adds them to the ordinary files. The hidden file still stays out, while
  // the read-only one is listed without being asked for.
  EXPECT_EQ(found(disk, "*.*", dos_attr::kDirectory),
            (std::vector<std::string>{".", "..", "ZED.ANS", "SUB", "ALPHA.TXT"}));
  EXPECT_TRUE(found(disk, "*.BIN", 0).empty());
}

TEST(MemoryDisk, ReadsFailWhereTheEntrySaysSo) {
  // With 2 here, a and b are read and the third read returns the entry's error.
  MemoryDisk disk({{"BAD.ANS", 0, "abcdef", 2, dos_error::kReadFault}});
  std::uint16_t handle = 0;
  ASSERT_EQ(disk.open("bad.ans", kReadAccess, handle), dos_error::kNone);
  std::uint8_t byte = 0;
  std::uint16_t got = 0;
  EXPECT_EQ(disk.read(handle, &byte, 1, got), dos_error::kNone);
  EXPECT_EQ(disk.read(handle, &byte, 1, got), dos_error::kNone);
  EXPECT_EQ(byte, 'b');
  EXPECT_EQ(disk.read(handle, &byte, 1, got), dos_error::kReadFault);
  // A failed read leaves the handle open, so it still has to be closed.
  EXPECT_EQ(disk.close(handle), dos_error::kNone);
  EXPECT_EQ(disk.close(handle), dos_error::kInvalidHandle);
  EXPECT_EQ(disk.open("NONE.ANS", kReadAccess, handle), dos_error::kFileNotFound);
}

}  // namespace
}  // namespace kib
