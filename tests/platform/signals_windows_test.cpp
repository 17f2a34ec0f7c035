#include "platform/signals.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace quillmark {
namespace {

// Ctrl+C in the program's console is a request to stop, heard while
// the object lives: the program goes on and ends its work itself. It runs
// on a terminal of its own, where Wine gives the program a console.
TEST(StopRequestsOnWindows, CtrlCIsARequest) {
  AllocConsole();  // where the program has none yet
  std::atomic<int> heard{0};
  {
    const StopRequests requests([&] { ++heard; });
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    for (int i = 0; i < 500 && heard == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(requests.Received());
  }
}

}  // namespace
}  // namespace quillmark
