#include "engine/watch/watch_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {
namespace {

using namespace std::chrono_literals;

// A burst goes as one batch once it pauses, after a second of steady
// arrivals, or when it fills a batch; nothing waiting makes no batch.
TEST(WatchRules, WholeFilesGoInBatches) {
  const WatchClock::time_point t0{};
  const struct {
    const char* name;
    std::vector<WatchClock::duration> arrivals;  // after t0
    size_t waiting;
    WatchClock::duration asked;  // after t0
    bool ready;
  } cases[] = {
      {"nothing waits", {}, 0, 5s, false},
      {"still coming", {0ms, 10ms}, 2, 15ms, false},
      {"a pause after the last", {0ms, 10ms}, 2, 31ms, true},
      {"a full batch", {0ms}, BatchGate::kBatchFiles, 1ms, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BatchGate gate;
    for (const auto at : c.arrivals) gate.Arrived(t0 + at);
    EXPECT_EQ(gate.Ready(c.waiting, t0 + c.asked), c.ready);
  }
  // Files arriving every 10 ms never pause; the first has waited a second.
  BatchGate steady;
  WatchClock::duration at = 0ms;
  for (; at < 2s; at += 10ms) {
    steady.Arrived(t0 + at);
    if (steady.Ready(1, t0 + at)) break;
  }
  EXPECT_EQ(at, BatchGate::kLongestGather);
}

// A look at an interval takes a file once it has not changed since the
// look before, whatever its time says: a file from a machine whose clock
// runs ahead is taken at the second look.
TEST(WatchRules, ALookTakesWhatDidNotChangeSinceTheLookBefore) {
  constexpr int64_t kSecond = 1'000'000'000;
  const int64_t look1 = 1000 * kSecond, look2 = look1 + 5 * kSecond, look3 = look2 + 5 * kSecond;
  const auto file = [](int64_t modified, uint64_t size = 10) {
    return FileStatus{.kind = FileStatus::Kind::File, .id = 7, .size = size, .modified = modified};
  };
  const struct {
    const char* name;
    std::vector<FileStatus> looks;  // what each look finds, from the first
    std::vector<bool> taken;
  } cases[] = {
      {"old at the first look", {file(look1 - 6 * kSecond)}, {true}},
      {"changed within the period", {file(look1 - kSecond), file(look1 - kSecond)}, {false, true}},
      {"still growing", {file(look1 - kSecond, 10), file(look2 - kSecond, 20), file(look2 - kSecond, 20)},
       {false, false, true}},
      {"a day ahead", {file(look1 + 86400 * kSecond), file(look1 + 86400 * kSecond)}, {false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LookSettling settling(5s);
    const int64_t starts[] = {look1, look2, look3};
    for (size_t i = 0; i < c.looks.size(); ++i) {
      EXPECT_EQ(settling.Settled("a.bmp", c.looks[i], starts[i]), c.taken[i]) << "look " << i + 1;
      settling.EndLook(starts[i]);
    }
  }
  // A file that waited and went is forgotten: found again, it counts by
  // its time, unchanged since before the look before.
  LookSettling settling(5s);
  EXPECT_FALSE(settling.Settled("gone.bmp", file(look1), look1));
  settling.EndLook(look1);
  settling.EndLook(look2);
  EXPECT_TRUE(settling.Settled("gone.bmp", file(look1), look3));
}

TEST(WatchRules, AFileLeftAloneStaysSoUntilItChanges) {
  Remembered remembered;
  const FileStatus broken{FileStatus::Kind::File, 1, 100, 5};
  remembered.Add("a.bmp", broken);
  EXPECT_TRUE(remembered.Unchanged("a.bmp", broken));
  EXPECT_FALSE(remembered.Unchanged("a.bmp", {FileStatus::Kind::File, 1, 101, 5}));
  EXPECT_FALSE(remembered.Unchanged("a.bmp", {FileStatus::Kind::Link, 1, 100, 5}));
  EXPECT_FALSE(remembered.Unchanged("b.bmp", broken));
  remembered.Forget("a.bmp");
  EXPECT_FALSE(remembered.Unchanged("a.bmp", broken));
  // Memory stays bounded however many fail.
  for (size_t i = 0; i <= Remembered::kMost; ++i) remembered.Add(std::to_string(i), broken);
  size_t kept = 0;
  for (size_t i = 0; i <= Remembered::kMost; ++i) kept += remembered.Unchanged(std::to_string(i), broken);
  EXPECT_EQ(kept, Remembered::kMost);
}

TEST(WatchRules, AFolderThatWentIsWaitedForAWhile) {
  const WatchClock::time_point t0{};
  FolderLoss loss;
  EXPECT_FALSE(loss.Gone());
  loss.Lost(t0);
  EXPECT_TRUE(loss.Gone());
  EXPECT_FALSE(loss.PatienceSpent(t0 + FolderLoss::kPatience));
  EXPECT_TRUE(loss.PatienceSpent(t0 + FolderLoss::kPatience + 1ms));
  loss.Back();
  EXPECT_FALSE(loss.PatienceSpent(t0 + 10 * FolderLoss::kPatience));
}

}  // namespace
}  // namespace quillmark
