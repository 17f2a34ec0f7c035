/*
 * Turns the limits the platform code reports into one core count and one memory figure. The CPU
 * quota and the memory limits are read at first use and kept, while the affinity is asked for at
 * each call.
 */
#include "platform/resource_limits.h"

#include <algorithm>
#include <cmath>

#include "platform/system_share.h"

namespace quillmark {

unsigned UsableCores() {
  static const unsigned quota = [] {
    const std::optional<double> cpus = ShareOfTheSystem().cpuQuota;
    // 0 stands for no quota. With 8 cores in the mask, a quota of 1.5 gives 2 cores and one of 0.2
    // gives 1.
    return cpus ? std::max(1u, static_cast<unsigned>(std::ceil(*cpus))) : 0u;
  }();
  const unsigned cores = AffinityCores();
  return quota > 0 ? std::min(cores, quota) : cores;
}

uint64_t UsableMemory() {
  static const uint64_t usable = [] {
    const std::vector<uint64_t> limits = ShareOfTheSystem().memoryLimits;
    return limits.empty() ? uint64_t{4} << 30 : std::ranges::min(limits);
  }();
  return usable;
}

}  // namespace quillmark
