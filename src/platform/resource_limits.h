#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// What the process may use of the machine. A container, a Kubernetes pod or
// a Slurm task is given a share of a large machine: its affinity mask, its
// cgroup's CPU quota and memory limit and its address-space limit say how
// large, whatever the machine has.
namespace quillmark {

// The limits the cgroups of the process set, from the files of cgroup v2
// (cpu.max, memory.max) or v1 (cpu.cfs_quota_us and cpu.cfs_period_us,
// memory.limit_in_bytes), the tightest of its cgroup and those above it.
// Nothing where no limit is set. `root` is where the system's files are
// found: "/" in use, a folder of its own in a test.
struct CgroupLimits {
  std::optional<double> cpus;  // the CPU quota in cores, 1.5 for 150 ms every 100 ms
  std::optional<uint64_t> memoryBytes;
};
CgroupLimits ReadCgroupLimits(const std::string& root = "/");

// The cores this process may run on: those of its affinity mask, which a
// cluster's scheduler (a Slurm task, a pinned container, taskset) narrows
// to its share of the machine, and no more than its CPU quota allows,
// rounded up; every core when neither can be read. At least 1.
unsigned UsableCores();

// The files this process may have open at once.
size_t OpenFileLimit();
// Raises that number to what the system lets the process have (a session
// starts programs with a low soft limit and a far higher hard one): the
// workers of a job keep the files they write ahead open until named.
// Called once at start, while the process has one thread.
void AllowManyOpenFiles();

// The memory this process may take: the machine's, or less where its
// cgroup's memory limit or its address-space limit (ulimit -v) is lower.
uint64_t UsableMemory();

}  // namespace quillmark
