#pragma once

#include "cli/options.h"
#include "engine/edition.h"
#include "engine/format_registry.h"
#include "engine/job.h"
#include "engine/settings.h"

namespace quillmark {

// Checks the parsed job, collects its files and converts them.
void RunCommandLineJob(const Settings& settings, JobState& job, const FormatRegistry& registry,
                       const Edition& edition, bool quiet);

}  // namespace quillmark
