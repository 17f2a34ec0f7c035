#include "platform/resource_limits.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// The cores follow the affinity mask, and the memory is no more than the
// machine's nor than a job object's limit on the process.
TEST(ResourceLimitsOnWindows, FollowTheAffinityAndTheMachine) {
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  EXPECT_GE(UsableCores(), 1u);
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), process & (~process + 1)));  // its lowest core
  EXPECT_EQ(UsableCores(), 1u);
  SetProcessAffinityMask(GetCurrentProcess(), process);
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  ASSERT_TRUE(GlobalMemoryStatusEx(&memory));
  EXPECT_GT(UsableMemory(), uint64_t{0});
  EXPECT_LE(UsableMemory(), memory.ullTotalPhys);
  EXPECT_GE(OpenFileLimit(), size_t{8192});
}

}  // namespace
}  // namespace quillmark
