#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quillmark {
namespace {

// Calls from many threads at once, some nested inside a part, each run
// every part exactly once; helpers that find a task's parts all taken
// between looking and joining go back to waiting.
TEST(ParallelFor, CallsFromManyThreadsRunEveryPartOnce) {
  constexpr int kCallers = 8, kCalls = 300;
  std::atomic<int> wrong = 0;
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c) {
    callers.emplace_back([&wrong] {
      for (int call = 0; call < kCalls; ++call) {
        std::vector<std::atomic<int>> runs(5);
        ParallelFor(runs.size(), 8, [&](size_t i) {
          if (i == 0) ParallelFor(2, 2, [](size_t) {});
          ++runs[i];
        });
        for (const auto& count : runs) wrong += count != 1;
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace quillmark
