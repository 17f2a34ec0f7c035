/*
 * Checks how many cores and how much memory the program allows itself, from the affinity mask and
 * the cgroup files. The layouts are tested on made-up files under a temporary root, so their
 * results do not depend on the machine. The other tests ask the real system, and so work out what
 * to expect from the limits in force where they run. The affinity test narrows its own thread's
 * mask and must put it back for the tests that follow.
 */
#include "platform/resource_limits.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

// A job started by a cluster's scheduler on a share of the machine runs
// one worker per core of its share, not of the machine.
TEST(UsableCores, FollowTheAffinityMask) {
  cpu_set_t original;
  ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
  const std::optional<double> quota = ReadCgroupLimits().cpus;
  const auto cores = static_cast<unsigned>(CPU_COUNT(&original));
  // A quota in parts of a core is rounded up, and the smaller count wins: 1.5 on eight allowed
  // cores gives 2, and on one core gives 1.
  EXPECT_EQ(UsableCores(), quota ? std::min(cores, static_cast<unsigned>(std::ceil(*quota))) : cores);
  // Core 0 may lie outside the mask, and asking for a core the process may not use can fail, so
  // the first allowed one is looked up.
  int first = 0;
  while (!CPU_ISSET(first, &original)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(UsableCores(), 1u);
  ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
}

// The cgroup files of the systems a job meets, each as the files of a
// root folder: a container or pod on cgroup v2, a cgroup nested below a
// limited one, the hybrid layout of older systems (v1 controllers, an
// empty v2 tree beside them), and no limit at all.
TEST(CgroupLimits, AreReadFromEveryLayout) {
  const std::string v2Mount = "30 20 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\n";
  const std::string v1Mounts =
      "31 20 0:27 / /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
      "32 20 0:28 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n"
      "33 20 0:29 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n";
  // A CPU limit is quota over period, so 150000 over 100000 gives 1.5. In the nested case the
  // cgroup itself says "max" and the limits come from those above it: 2.0 cores, and the smaller
  // of 1073741824 and 2147483648 bytes. The huge v1 memory value counts as no limit, as does a
  // quota of -1.
  const struct {
    const char* name;
    std::map<std::string, std::string> files;
    std::optional<double> cpus;
    std::optional<uint64_t> memory;
  } systems[] = {
      {"a pod on cgroup v2 (a cgroup namespace: its own cgroup is the top)",
       {{"proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/vda rw\n" + v2Mount},
        {"proc/self/cgroup", "0::/\n"},
        {"sys/fs/cgroup/cgroup.controllers", "cpuset cpu io memory pids\n"},
        {"sys/fs/cgroup/cpu.max", "150000 100000\n"},
        {"sys/fs/cgroup/memory.max", "536870912\n"}},
       1.5,
       uint64_t{536870912}},
      {"a v2 cgroup below a limited one",
       {{"proc/self/mountinfo", v2Mount},
        {"proc/self/cgroup", "0::/user.slice/job/step\n"},
        {"sys/fs/cgroup/cgroup.controllers", "cpu memory\n"},
        {"sys/fs/cgroup/user.slice/job/step/cpu.max", "max 100000\n"},
        {"sys/fs/cgroup/user.slice/job/step/memory.max", "max\n"},
        {"sys/fs/cgroup/user.slice/job/cpu.max", "200000 100000\n"},
        {"sys/fs/cgroup/user.slice/job/memory.max", "1073741824\n"},
        {"sys/fs/cgroup/user.slice/memory.max", "2147483648\n"}},
       2.0,
       uint64_t{1073741824}},
      {"v1 controllers beside an empty v2 tree",
       {{"proc/self/mountinfo", v1Mounts},
        {"proc/self/cgroup", "4:memory:/docker/abc\n3:cpu,cpuacct:/docker/abc\n0::/\n"},
        {"sys/fs/cgroup/unified/cgroup.controllers", ""},
        {"sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "100000\n"},
        {"sys/fs/cgroup/cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes", "268435456\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       1.0,
       uint64_t{268435456}},
      {"no limits (v1, quota -1)",
       {{"proc/self/mountinfo", v1Mounts},
        {"proc/self/cgroup", "4:memory:/\n3:cpu,cpuacct:/\n"},
        {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
        {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
        {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
       std::nullopt,
       std::nullopt},
      {"no cgroup files at all", {}, std::nullopt, std::nullopt},
  };
  for (const auto& system : systems) {
    SCOPED_TRACE(system.name);
    // A new root for each system keeps one layout's files from being found by the next.
    const test::TempFolder root;
    for (const auto& [path, content] : system.files) root.Write(path, content);
    const CgroupLimits limits = ReadCgroupLimits(root.Path() + "/");
    // The expected quotas, 1.5, 2.0 and 1.0, are exact in binary, so plain equality holds, and an
    // empty optional equals only another empty one.
    EXPECT_EQ(limits.cpus, system.cpus);
    EXPECT_EQ(limits.memoryBytes, system.memory);
  }
}

TEST(UsableMemory, IsNoMoreThanTheCgroupAllows) {
  const std::optional<uint64_t> limit = ReadCgroupLimits().memoryBytes;
  EXPECT_GT(UsableMemory(), uint64_t{0});
  // Without a cgroup limit there is nothing to compare with, and only the check above zero counts.
  if (limit) {
    EXPECT_LE(UsableMemory(), *limit);
  }
}

}  // namespace
}  // namespace quillmark
