#include "cli/run.h"

#include <cstdio>

namespace quillmark {

void RunCommandLineJob(const Settings&, JobState&, const FormatRegistry&, const Edition&, bool) {
  std::fputs("quillmark: converting is not in this build yet\n", stderr);
}

}  // namespace quillmark
