#pragma once

#include "engine/settings/edition.h"
#include "engine/formats/format_registry.h"
#include "engine/job/job.h"
#include "engine/job/job_preparation.h"
#include "cli/options.h"
#include "engine/settings/settings.h"
#include "resources/catalogue.h"

namespace quillmark {

// How a command-line job ended.
enum class RunOutcome {
  Done,        // every file converted or skipped, or none to convert
  Incomplete,  // some files failed
  Stopped,     // a stop signal ended it before every file was done
  NotStarted,  // a check failed: nothing was converted
};

// The error line of a failed check of the job's start.
std::string JobErrorLine(const PreparedJob& job);

// Prepares the requested job, collects its files and converts them,
// printing status lines (none when quiet), debug lines (with -d) and the
// error line of a failed check, and writes the run report when asked.
RunOutcome RunCommandLineJob(const Settings& settings, JobState& job, const FormatRegistry& registry,
                       const Edition& edition, const TextCatalogue& catalogue,
                       const JobRequest& request, const RunFlags& flags);

}  // namespace quillmark
