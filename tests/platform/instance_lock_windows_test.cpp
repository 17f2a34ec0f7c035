#include "platform/instance_lock.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// The first to take the named mutex holds it until it goes; a second start
// reads who holds it and what to do; afterwards the name is free again.
TEST(InstanceLockOnWindows, TheNamedMutexEndsASecondInstance) {
  const std::string name = "Quillmark test lock";
  {
    const InstanceLockResult first = EnsureSingleInstance(name, {"the window", "close it, then run again"});
    ASSERT_TRUE(first.lock) << first.whyNot;
    const InstanceLockResult second = EnsureSingleInstance(name);
    EXPECT_FALSE(second.lock);
    EXPECT_TRUE(second.heldElsewhere);
    EXPECT_NE(second.whyNot.find("the window (process "), std::string::npos) << second.whyNot;
    EXPECT_NE(second.whyNot.find("close it, then run again"), std::string::npos);
  }
  const InstanceLockResult again = EnsureSingleInstance(name);
  EXPECT_TRUE(again.lock) << again.whyNot;
  const InstanceLockResult silent = EnsureSingleInstance(name + " without a holder");
  ASSERT_TRUE(silent.lock);
  const InstanceLockResult told = EnsureSingleInstance(name + " without a holder");
  EXPECT_NE(told.whyNot.find("another run of the program"), std::string::npos) << told.whyNot;
}

}  // namespace
}  // namespace quillmark
