/*
 * Brings a job back to its start values, leaving its run mode and the callback for added files as
 * they were.
 */
#include "engine/job.h"

#include <random>

namespace quillmark {

void ResetJobState(JobState& job, const FormatRegistry& registry, const Edition& edition,
                   const std::string& programFolder) {
  // Seeded once, at the first reset; later resets continue its sequence.
  static std::mt19937 generator{std::random_device{}()};
  job.programFolder = programFolder;
  job.inputFile.clear();
  job.inputPath.clear();
  job.setup = JobSetup{};
  job.masks = {std::uniform_int_distribution<int>(1, 99999)(generator), 1};
  job.fromCommandLine = false;
  job.inputFiles.Clear();
  job.acceptedExtensions = AcceptedInputExtensions(registry, edition);
}

}  // namespace quillmark
