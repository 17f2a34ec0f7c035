#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// What the system gives the process, as its own calls tell it: for the
// platform layer's resource limits.
namespace quillmark {

// The cores the process may run on now (its affinity); at least 1.
unsigned AffinityCores();

// The limits that stay for the process's life.
struct SystemShare {
  std::optional<double> cpuQuota;      // in cores, where a quota is set
  std::vector<uint64_t> memoryLimits;  // the machine's memory and every limit on the process's
};
SystemShare ShareOfTheSystem();

template <typename Value>
void KeepSmaller(std::optional<Value>& kept, std::optional<Value> found) {
  if (found && (!kept || *found < *kept)) kept = found;
}

}  // namespace quillmark
