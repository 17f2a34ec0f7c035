#pragma once

#include "engine/formats/format_registry.h"
#include "engine/job/job.h"
#include "engine/job/job_events.h"
#include "engine/job/progress.h"
#include "engine/settings/settings.h"

// The conversion worker: the files of a job converted on a pool of
// threads and committed in the list's order.
namespace quillmark {

// Threads a job converts on: `threads` of the settings, 0 meaning one per
// core; 1 when the watermark text holds %n% or %rnd%.
int ConversionThreads(const Settings& settings);

// Converts every file of the input list. Several files are worked on at
// once, but names, writes, mask numbers, progress and the events follow the
// list's order exactly as one thread would; which thread calls each event
// is said in job_events.h. The mask numbers are those the last file leaves.
void RunConversionJob(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                      const FormatRegistry& registry, MaskNumbers& masks,
                      ConversionProgress& progress, JobEvents& events);

}  // namespace quillmark
