// The program: owns the settings record and the job state, takes the
// single-instance lock and runs the console mode, or the window mode when
// the parameters do not ask for a console run.
#include <algorithm>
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
  // A second instance of either mode ends at once, silently; the shards of
  // a sharded run lock each their own.
  const auto lock = EnsureSingleInstance(InstanceLockName(parameters));
  if (!lock) return 0;

  Settings settings;
  JobState job;
  const auto window = [&](WindowCommand command, const std::string& folder) {
    WindowModeCall call{command, folder, settings, job, edition};
    RunWindowMode(call);
  };
  const WindowCommands commands{
      [&] { window(WindowCommand::Uninstall, {}); },
      [&](const std::string& folder) { window(WindowCommand::Screenshots, folder); }};
  if (!RunCommandLineMode(parameters, edition, settings, job, commands)) {
    window(WindowCommand::MainWindow, {});
  }
  return 0;
}
