#include "engine/watch/arrivals.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;

TEST(Arrivals, WrittenFilesAreWholeAtOnceAndOpenOnesOnceTheySettle) {
  Arrivals arrivals(5s);
  const auto start = Arrivals::Clock::now();
  arrivals.Changing("open.bmp", start);
  arrivals.Written("a.bmp");
  arrivals.Written("a.bmp");
  arrivals.Changing("closed.bmp", start);
  arrivals.Written("closed.bmp");
  arrivals.Settle(start + 4s);
  EXPECT_EQ(arrivals.TakeWhole(10), (Strings{"a.bmp", "closed.bmp"}));

  // Written to again, the open file waits anew.
  arrivals.Changing("open.bmp", start + 4s);
  arrivals.Settle(start + 8s);
  EXPECT_EQ(arrivals.WholeCount(), 0u);
  arrivals.Settle(start + 9s);
  EXPECT_EQ(arrivals.TakeWhole(10), (Strings{"open.bmp"}));
  EXPECT_EQ(arrivals.WholeCount(), 0u);
}

TEST(Arrivals, TakesBatchesInOrderAndForgetsWhatItGave) {
  Arrivals arrivals(1s);
  for (const char* name : {"1", "2", "3"}) arrivals.Written(name);
  EXPECT_EQ(arrivals.TakeWhole(2), (Strings{"1", "2"}));
  // A whole file not taken yet stays once; a taken one can come again.
  arrivals.Written("3");
  arrivals.Written("1");
  arrivals.Changing("3", Arrivals::Clock::now());
  EXPECT_EQ(arrivals.TakeWhole(5), (Strings{"3", "1"}));
  EXPECT_EQ(arrivals.WholeCount(), 0u);
}

}  // namespace
}  // namespace quillmark
