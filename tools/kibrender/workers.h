// SPDX-License-Identifier: MIT
// A batch's work spread over threads.
#pragma once

#include <cstddef>
#include <functional>

namespace kibrender {

// How many threads -j asks for: `jobs`, or one per core when it is 0; never more than there
// are `tasks`, never fewer than one.
std::size_t worker_count(unsigned jobs, std::size_t tasks);

// Calls `task` once for each of 0 .. count - 1, each index taken in order by the next thread
// free among `workers` (the calling thread is one of them); returns when all are done.
void run_on_workers(std::size_t count, std::size_t workers,
                    const std::function<void(std::size_t)>& task);

}  // namespace kibrender
