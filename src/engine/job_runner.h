#pragma once

#include "engine/format_registry.h"
#include "engine/job.h"
#include "engine/job_events.h"
#include "engine/progress.h"
#include "engine/settings.h"

// The conversion worker: the files of a job converted on a pool of
// threads and committed in the list's order.
namespace quillmark {

// Threads a job converts on: `threads` of the settings, 0 meaning one per
// core; 1 when the watermark text holds %n% or %rnd%.
int ConversionThreads(const Settings& settings);

// Converts every file of the input list. Several files are worked on at
// once, but names, writes, mask numbers, progress and the events follow the
// list's order exactly as one thread would. The events are called on the
// calling thread. The mask numbers are those the last file leaves.
void RunConversionJob(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                      const FormatRegistry& registry, MaskNumbers& masks,
                      ConversionProgress& progress, JobEvents& events);

}  // namespace quillmark
