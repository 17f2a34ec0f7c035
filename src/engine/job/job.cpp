/*
 * Clears what earlier imports left in a job's state and restarts its mask numbers.
 */
#include "engine/job/job.h"

#include <random>

namespace quillmark {

void ResetJobState(JobState& job, const FormatRegistry& registry, const Edition& edition) {
  // Seeded on the first call only; later resets continue its sequence, unlocked, so calls must not
  // overlap.
  static std::mt19937 generator{std::random_device{}()};
  job.inputs.files.Clear();
  job.inputs.largeFiles.clear();
  job.inputs.importBase.clear();
  job.inputs.acceptedExtensions = AcceptedInputExtensions(registry, edition);
  job.masks = {std::uniform_int_distribution<int>(1, 99999)(generator), 1};
}

}  // namespace quillmark
