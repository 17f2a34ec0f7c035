/*
 * Runs the parts in order on the caller when one thread or part is enough, else deals out their
 * indices through a pool task.
 */
#include "platform/parallel.h"

#include "platform/thread_pool.h"

namespace quillmark {

void ParallelFor(size_t parts, unsigned threads, const std::function<void(size_t)>& part) {
  if (threads <= 1 || parts <= 1) {
    for (size_t i = 0; i < parts; ++i) part(i);
    return;
  }
  size_t next = 0;
  PoolTask task({.allocate =
                     [&](size_t& piece) {
                       // Three parts give pieces 0, 1 and 2, then End.
                       if (next == parts) return PoolTask::Next::End;
                       piece = next++;
                       return PoolTask::Next::Piece;
                     },
                 .work = part});
  // Eight threads for three parts ask for three.
  task.Run(static_cast<unsigned>(std::min<size_t>(threads, parts)));
}

}  // namespace quillmark
