#include "platform/resource_limits.h"

#include <windows.h>

#include <bit>

#include "platform/system_share.h"

namespace quillmark {

unsigned AffinityCores() {
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) return 1;
  return static_cast<unsigned>(std::popcount(static_cast<uint64_t>(process)));
}

// The machine's memory and the limits of a job object the process runs in
// (a container, a service manager's job): on its memory, per process or
// for the whole job, and a hard cap on its processor time.
SystemShare ShareOfTheSystem() {
  SystemShare share;
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  if (GlobalMemoryStatusEx(&memory)) {
    share.memoryLimits.push_back(memory.ullTotalPhys);
    share.memoryLimits.push_back(memory.ullTotalVirtual);
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr)) {
    const DWORD flags = limits.BasicLimitInformation.LimitFlags;
    if (flags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) share.memoryLimits.push_back(limits.ProcessMemoryLimit);
    if (flags & JOB_OBJECT_LIMIT_JOB_MEMORY) share.memoryLimits.push_back(limits.JobMemoryLimit);
  }
  JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
  if (QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof rate, nullptr) &&
      (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE) && (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP)) {
    // A rate of 10,000 is every processor of the machine.
    share.cpuQuota = static_cast<double>(rate.CpuRate) / 10'000.0 * GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  }
  return share;
}

// Handles are bounded by memory alone: no limit to read or raise. The
// workers keep at most a few thousand files open.
size_t OpenFileLimit() { return 16384; }

void AllowManyOpenFiles() {}

}  // namespace quillmark
