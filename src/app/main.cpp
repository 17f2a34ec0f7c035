// The program: owns the settings record and the job state, takes the
// single-instance lock and runs the console mode, or the window mode when
// the parameters do not ask for a console run.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "app/window_mode.h"
#include "cli/entry.h"
#include "cli/options.h"
#include "engine/product.h"
#include "platform/console.h"
#include "platform/instance_lock.h"
#include "platform/memory.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  using namespace quillmark;
  PrepareStandardDescriptors();
  IgnoreWriteSignals();
  KeepPictureMemoryForReuse();
  const Edition edition;
  const Parameters parameters(argv + std::min(argc, 1), argv + argc);
  // A second instance of either mode ends at once, silently unless the exit
  // status was asked for; the shards of a sharded job lock each their own.
  const bool exitCode = AsksForExitCode(parameters);
  std::string whyNot;
  const auto lock = EnsureSingleInstance(InstanceLockName(parameters), &whyNot);
  if (!lock) {
    if (!exitCode) return 0;
    std::fprintf(stderr, "quillmark: not started: %s\n", whyNot.c_str());
    return kExitNotStarted;
  }

  Settings settings;
  JobState job;
  const auto window = [&](WindowCommand command, const std::string& folder) {
    WindowModeCall call{command, folder, settings, job, edition};
    RunWindowMode(call);
  };
  const WindowCommands commands{
      [&] { window(WindowCommand::Uninstall, {}); },
      [&](const std::string& folder) { window(WindowCommand::Screenshots, folder); }};
  const std::optional<int> status = RunCommandLineMode(parameters, edition, settings, job, commands);
  if (status) return *status;
  window(WindowCommand::MainWindow, {});
  return 0;
}
