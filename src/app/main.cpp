// The program: owns the settings record and the job state, takes the
// single-instance lock and runs the console mode, or the window mode when
// the parameters do not ask for a console run.
#include <cstdio>
#include <optional>
#include <string>

#include "app/module_loader.h"
#include "cli/entry.h"
#include "cli/options.h"
#include "engine/settings/product.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/instance_lock.h"
#include "platform/memory.h"
#include "platform/resource_limits.h"
#include "platform/signals.h"
#include "platform/window_handover.h"

namespace {

quillmark::WindowCommand WindowCommandOf(quillmark::CommandLineDecision::Next next) {
  using Next = quillmark::CommandLineDecision::Next;
  using quillmark::WindowCommand;
  switch (next) {
    case Next::Uninstall:
      return WindowCommand::Uninstall;
    case Next::Screenshots:
      return WindowCommand::Screenshots;
    case Next::End:
    case Next::MainWindow:
      break;
  }
  return WindowCommand::MainWindow;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmark;
  PrepareStandardDescriptors();
  IgnoreWriteSignals();
  KeepPictureMemoryForReuse();
  AllowManyOpenFiles();
  const Edition edition;
  const Parameters parameters = ProgramParameters(argc, argv);
  // A second instance of either mode ends at once; a console run says who
  // holds the lock, a second window only when the exit status was asked
  // for. The shards of a sharded job lock each their own. A lock that
  // cannot be had at all is a failure, told whatever was asked.
  const bool exitCode = AsksForExitCode(parameters);
  const std::string lockName = InstanceLockName(parameters);
  const InstanceRole role = RoleOf(parameters);
  const InstanceLockResult lock = EnsureSingleInstance(lockName, role.holder);
  if (!lock.lock) {
    // Files for the window go to the one already open, as if dropped there.
    if (lock.heldElsewhere) HandOverPaths(lockName, PathsToOpen(parameters));
    if (lock.heldElsewhere && !exitCode && !role.consoleRun) return 0;
    std::fprintf(stderr, "quillmark: not started: %s\n", lock.whyNot.c_str());
    return exitCode ? kExitNotStarted : 0;
  }

  Settings settings;
  JobState job;
  const CommandLineDecision decision = RunCommandLineMode(parameters, edition, settings, job);
  if (decision.next == CommandLineDecision::Next::End) return decision.exitStatus;
  WindowModeCall call{WindowCommandOf(decision.next), decision.folder, decision.files, lockName, settings, job,
                      edition};
  RunWindowMode(call);
  return 0;
}
