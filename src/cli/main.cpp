/*
 * Starts the console program: it takes the single-instance lock, hands the parameters to the
 * command-line mode and prints a notice when that mode declines them.
 */
#include <algorithm>
#include <cstdio>

#include "cli/entry.h"
#include "engine/product.h"
#include "platform/instance_lock.h"
#include "platform/memory.h"

namespace {

void WindowModeMissing() {
  std::fputs("quillmark: the window mode is not in this build; see quillmark --help\n", stderr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmark;
  KeepPictureMemoryForReuse();
  const Edition edition;
  // A second instance of either mode ends at once, silently.
  const auto lock = EnsureSingleInstance(ProductTitle());
  if (!lock) return 0;

  Settings settings;
  JobState job;
  const WindowCommands window{WindowModeMissing, [](const std::string&) { WindowModeMissing(); }};
  // With argc 0 the start stays at argv instead of moving past the end, so the range is empty but
  // valid.
  const Parameters parameters(argv + std::min(argc, 1), argv + argc);
  if (!RunCommandLineMode(parameters, edition, settings, job, window)) WindowModeMissing();
  return 0;
}
