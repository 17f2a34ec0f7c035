#pragma once

#include <cstdint>
#include <optional>

#include "engine/formats/format_registry.h"
#include "engine/job/job.h"
#include "engine/job/job_events.h"
#include "engine/job/progress.h"
#include "engine/settings/settings.h"

// The files of a job converted side by side on the program's threads and
// committed (names, writes, mask numbers, events, progress) strictly in the
// list's order, so that the result is the one a single thread gives.
namespace quillmark {

// What a job's files came to.
struct JobCounts {
  int32_t written = 0;
  int32_t skipped = 0;
};

// Converts the list on up to `threads` threads; `masks` become those the
// last file written leaves. Nothing, and nothing done, when not one thread
// could be had.
std::optional<JobCounts> ConvertSideBySide(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                                           const FormatRegistry& registry, MaskNumbers& masks,
                                           ConversionProgress& progress, JobEvents& events, unsigned threads);

}  // namespace quillmark
