// SPDX-License-Identifier: MIT
// How --outdir's workers share a batch: an entry read whole and served again, the room the
// packs' dictionaries take together, and the queue of entries handed on and jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/memory/memory_disk.h"
#include "support/sauce_bytes.h"
#include "tools/kibrender/batch_queue.h"
#include "tools/kibrender/dictionary_budget.h"
#include "tools/kibrender/entry_snapshot.h"

namespace {

using kib::DescribedEntry;
using kib::MemoryDisk;
using kibrender::BatchQueue;
using kibrender::DictionaryBudget;
using kibrender::EntrySnapshot;
using kibrender::ReadEntry;
namespace dos_error = kib::dos_error;

// Everything `files` serves of `name`, in reads of `count`, and the error that ended it.
std::string read_all(kib::DosFiles& files, const char* name, std::uint16_t count,
                     kib::DosError& error, bool& sauce) {
  std::uint16_t handle = 0;
  error = files.open(name, kib::kReadAccess, handle);
  if (error != dos_error::kNone) return {};
  std::string bytes;
  std::uint8_t buffer[64];
  for (std::uint16_t got = 0;
       (error = files.read(handle, buffer, count, got)) == dos_error::kNone && got > 0;) {
    bytes.append(reinterpret_cast<const char*>(buffer), got);
  }
  sauce = files.sauce_of(handle) != nullptr;
  files.close(handle);
  return bytes;
}

struct SnapshotCase {
  const char* name;
  DescribedEntry entry;
  std::size_t most;
  bool taken;
};

void PrintTo(const SnapshotCase& c, std::ostream* out) {
  *out << c.name;
}

class Snapshot : public testing::TestWithParam<SnapshotCase> {};

// Served again, a snapshot gives what the file gave: its bytes up to its trailer, what the
// trailer said, and the error after them; a file larger than the most asked is not taken.
TEST_P(Snapshot, ServesWhatTheFileServed) {
  MemoryDisk disk({GetParam().entry});
  const std::unique_ptr<EntrySnapshot> snapshot =
      EntrySnapshot::take(disk, GetParam().entry.name, GetParam().most);
  ASSERT_EQ(snapshot != nullptr, GetParam().taken);
  if (!snapshot) return;
  for (const std::uint16_t count : {1, 7, 64}) {
    kib::DosError direct_error = 0;
    kib::DosError served_error = 0;
    bool direct_sauce = false;
    bool served_sauce = false;
    const std::string direct =
        read_all(disk, GetParam().entry.name.c_str(), count, direct_error, direct_sauce);
    const std::string served = read_all(*snapshot, "ANY.NAM", count, served_error, served_sauce);
    EXPECT_EQ(served, direct) << count;
    EXPECT_EQ(served_error, direct_error) << count;
    EXPECT_EQ(served_sauce, direct_sauce) << count;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, Snapshot,
    testing::Values(
        SnapshotCase{"Plain", {"A.ANS", 0, "\x1b[31mred art\r\n", {}, {}}, 1024, true},
        SnapshotCase{"Empty", {"A.ANS", 0, "", {}, {}}, 1024, true},
        SnapshotCase{
            "WithSauce", {"A.ANS", 0, "art\x1a" + kib::test::sauce_record({}), {}, {}}, 1024, true},
        SnapshotCase{
            "FailingMidway", {"A.ANS", 0, "abcdefgh", 5, dos_error::kReadFault}, 1024, true},
        SnapshotCase{"LargerThanAsked", {"A.ANS", 0, std::string(100, 'x'), {}, {}}, 99, false}),
    [](const testing::TestParamInfo<SnapshotCase>& c) { return std::string(c.param.name); });

TEST(Snapshot, AFileThatDoesNotOpenIsNotTaken) {
  MemoryDisk disk;
  EXPECT_EQ(EntrySnapshot::take(disk, "NONE.ANS", 1024), nullptr);
}

// Threads taking `bytes` each of a 256 MB budget: how many held their room at once, at most.
int most_at_once(std::uint64_t bytes) {
  DictionaryBudget budget(256u << 20);
  std::atomic<int> holding{0};
  std::atomic<int> most{0};
  std::vector<std::jthread> threads;
  for (int k = 0; k < 6; ++k) {
    threads.emplace_back([&] {
      for (int n = 0; n < 20; ++n) {
        const DictionaryBudget::Lease lease = budget.take(bytes);
        const int now = ++holding;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        --holding;
      }
    });
  }
  threads.clear();
  return most.load();
}

// The room taken together never exceeds the budget; a pack asking more than all of it (refused
// before it is read) waits for all of it rather than forever; one asking nothing never waits.
TEST(DictionaryBudget, HoldsThePacksReadAtOnceToItsRoom) {
  EXPECT_EQ(most_at_once(200u << 20), 1);
  EXPECT_LE(most_at_once(100u << 20), 2);
  EXPECT_EQ(most_at_once(1u << 30), 1);
  DictionaryBudget budget(256u << 20);
  const DictionaryBudget::Lease all = budget.take(256u << 20);
  const DictionaryBudget::Lease none = budget.take(0);
}

std::unique_ptr<EntrySnapshot> snapshot_of(std::size_t size) {
  MemoryDisk disk({{"A.ANS", 0, std::string(size, 'x'), {}, {}}});
  return EntrySnapshot::take(disk, "A.ANS", size);
}

// Entries handed on come before jobs; their bytes count until they are drawn; once every job
// has ended and no entry waits, all is done.
TEST(BatchQueue, GivesEntriesBeforeJobsAndHoldsTheirBytesUntilDrawn) {
  BatchQueue queue(2, 10'000);
  BatchQueue::Task first = queue.next();
  ASSERT_EQ(first.job, 0u);
  ReadEntry big{nullptr, nullptr, snapshot_of(6'000)};
  ReadEntry second_big{nullptr, nullptr, snapshot_of(6'000)};
  ASSERT_TRUE(queue.hand_on(big));
  EXPECT_FALSE(queue.hand_on(second_big));
  EXPECT_NE(second_big.snapshot, nullptr);  // kept by the caller
  BatchQueue::Task entry = queue.next();
  ASSERT_NE(entry.entry.snapshot, nullptr);
  EXPECT_FALSE(queue.hand_on(second_big));  // the first is still being drawn
  queue.drawn(entry.entry);
  EXPECT_TRUE(queue.hand_on(second_big));
  EXPECT_NE(queue.next().entry.snapshot, nullptr);
  EXPECT_EQ(queue.next().job, 1u);
  queue.job_done();
  queue.job_done();
  const BatchQueue::Task done = queue.next();
  EXPECT_FALSE(done.job);
  EXPECT_EQ(done.entry.snapshot, nullptr);
}

}  // namespace
