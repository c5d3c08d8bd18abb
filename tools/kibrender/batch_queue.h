// SPDX-License-Identifier: MIT
// What the workers of a batch take next: entries that the thread reading a pack has read whole
// and handed on, before the batch's jobs (a plain file, or the entries of one pack). A pack is
// read by one thread from its start to its end, while its entries are drawn by all of them.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tools/kibrender/entry_snapshot.h"

namespace kibrender {

struct Conversion;

// An entry read whole, to be drawn by any worker.
struct ReadEntry {
  const Conversion* conversion = nullptr;
  const std::string* pack = nullptr;  // the pack, as the shelves name it
  std::unique_ptr<EntrySnapshot> snapshot;
  std::size_t cost = 0;  // what it counts for while it waits and is drawn
};

class BatchQueue {
 public:
  // `jobs` jobs, numbered from 0; at most `most_bytes` of read entries wait or are drawn at
  // once, so that the pictures drawn from them at once stay small too.
  BatchQueue(std::size_t jobs, std::size_t most_bytes) : jobs_(jobs), most_bytes_(most_bytes) {}

  // A read entry when one waits, else the next job; while neither is there but a job is still
  // running (it may hand on more entries), it waits. Neither: all is done.
  struct Task {
    ReadEntry entry;
    std::optional<std::size_t> job;
  };
  Task next();
  // A job taken from next() has ended.
  void job_done();
  // Hands `entry` on to the workers, unless as many bytes wait or are drawn already: false
  // then, and the caller keeps it.
  bool hand_on(ReadEntry& entry);
  // An entry taken from next() has been drawn.
  void drawn(const ReadEntry& entry);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<ReadEntry> waiting_;
  std::size_t bytes_held_ = 0;  // by the entries waiting or being drawn
  std::size_t jobs_;
  std::size_t next_job_ = 0;
  std::size_t running_ = 0;
  std::size_t most_bytes_;
};

}  // namespace kibrender
