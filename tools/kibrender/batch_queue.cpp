// SPDX-License-Identifier: MIT
#include "tools/kibrender/batch_queue.h"

namespace kibrender {
namespace {

// What a waiting entry counts for: its bytes, and its records, so that empty ones count too.
std::size_t cost_of(const ReadEntry& entry) {
  constexpr std::size_t kRecordCost = 1024;
  return entry.snapshot->size() + kRecordCost;
}

}  // namespace

BatchQueue::Task BatchQueue::next() {
  std::unique_lock lock(mutex_);
  // With no entry waiting and no job left, a running job can still hand on entries, so a worker
  // leaves with an empty Task only once running_ is 0.
  changed_.wait(lock, [&] { return !waiting_.empty() || next_job_ < jobs_ || running_ == 0; });
  Task task;
  if (!waiting_.empty()) {
    task.entry = std::move(waiting_.front());
    waiting_.pop_front();
  } else if (next_job_ < jobs_) {
    task.job = next_job_++;
    ++running_;
  }
  return task;
}

void BatchQueue::job_done() {
  {
    const std::lock_guard lock(mutex_);
    --running_;
  }
  // All are woken because the last job's end releases every waiting worker, not just one.
  changed_.notify_all();
}

bool BatchQueue::hand_on(ReadEntry& entry) {
  {
    const std::lock_guard lock(mutex_);
    const std::size_t cost = cost_of(entry);
    // An entry of 0 bytes still costs 1024, so the count of entries held is bounded too.
    if (bytes_held_ + cost > most_bytes_) return false;
    bytes_held_ += cost;
    entry.cost = cost;
    waiting_.push_back(std::move(entry));
  }
  changed_.notify_one();
  return true;
}

void BatchQueue::drawn(const ReadEntry& entry) {
  const std::lock_guard lock(mutex_);
  // Nobody is notified: hand_on() refuses when there is no room and never waits for it.
  bytes_held_ -= entry.cost;
}

}  // namespace kibrender
