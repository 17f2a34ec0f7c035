#pragma once

#include <functional>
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

// Returns false when the program shall go on in window mode; true when the
// command-line mode has done its work and the program ends.
bool RunCommandLineMode(const Parameters& parameters, const Edition& edition, Settings& settings,
                        JobState& job, const WindowCommands& window);

}  // namespace quillmark
