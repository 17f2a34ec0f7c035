#pragma once

#include "cli/options.h"
#include "cli/run.h"
#include "engine/settings/edition.h"
#include "engine/formats/format_registry.h"
#include "engine/job/job.h"
#include "engine/job/job_preparation.h"
#include "engine/settings/settings.h"

namespace quillmark {

// The watch of --watch: converts the input folder's pictures whose outputs
// are missing or outdated, then each picture that arrives in the folder
// tree once it is whole, until a stop request; a line for each file
// converted or failed, errors even when quiet. Done when no file failed.
// The job is prepared as a run with --skip-existing; its input must be a
// folder, and its outputs no pictures it converts inside that folder.
RunOutcome RunWatchJob(const Settings& settings, JobState& job, const FormatRegistry& registry, const Edition& edition,
                       const JobRequest& request, const RunFlags& flags);

}  // namespace quillmark
