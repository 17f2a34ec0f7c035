#pragma once

#include <cstddef>
#include <functional>

// Work split over the cores: the parts of one task run on a pool of threads
// kept for the life of the process, the calling thread among them, so that
// a task of a few milliseconds costs no thread starts.
namespace quillmark {

// Runs `part(i)` for every i below `parts`, on up to `threads` threads (the
// caller's included), and returns when all are done. Runs them on the
// calling thread alone when `threads` is 1 or no other can be had. Any
// thread may call it, also from inside a part; a part must not throw.
void ParallelFor(size_t parts, unsigned threads, const std::function<void(size_t)>& part);

}  // namespace quillmark
