#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cli/parameters.h"
#include "engine/edition.h"
#include "engine/job.h"
#include "engine/settings.h"

// The command-line mode: reads the parameters and, when they ask for it,
// runs the job in the console.
namespace quillmark {

// The commands that need windows; the window layer provides them.
struct WindowCommands {
  std::function<void()> uninstall;
  std::function<void(const std::string& folder)> screenshot;
};

// Exit statuses of --exit-code; without it the program always ends with 0.
inline constexpr int kExitDone = 0;        // every file converted, or none to convert
inline constexpr int kExitIncomplete = 1;  // some files failed, or the run was stopped
inline constexpr int kExitNotStarted = 2;  // a bad option, a failed check, the lock held

// Nothing when the program shall go on in window mode; the exit status
// when the command-line mode has done its work and the program ends.
std::optional<int> RunCommandLineMode(const Parameters& parameters, const Edition& edition, Settings& settings,
                                      JobState& job, const WindowCommands& window);

}  // namespace quillmark
