// SPDX-License-Identifier: MIT
#include "tools/kibrender/workers.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace kibrender {

std::size_t worker_count(unsigned jobs, std::size_t tasks) {
  // The standard lets hardware_concurrency return 0 when the number is unknown.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return std::max<std::size_t>(1, std::min<std::size_t>(jobs != 0 ? jobs : cores, tasks));
}

void run_on_workers(std::size_t count, std::size_t workers,
                    const std::function<void(std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // The atomic increment hands each index to one thread; a thread stops at its first number not
    // below `count`.
    for (std::size_t n; (n = next++) < count;) task(n);
  };
  // Declared after `next`, so destroyed before it: the jthreads join there, while the counter they
  // share still exists.
  std::vector<std::jthread> threads;
  for (std::size_t k = 1; k < workers; ++k) threads.emplace_back(work);
  work();
}

}  // namespace kibrender
