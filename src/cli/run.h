#pragma once

#include "engine/edition.h"
#include "engine/format_registry.h"
#include "engine/job.h"
#include "engine/settings.h"
#include "resources/catalogue.h"

namespace quillmark {

// Checks the parsed job, collects its files and converts them, printing
// status lines (none when quiet), debug lines (with -d) and error lines.
void RunCommandLineJob(const Settings& settings, JobState& job, const FormatRegistry& registry,
                       const Edition& edition, const TextCatalogue& catalogue, bool quiet);

}  // namespace quillmark
