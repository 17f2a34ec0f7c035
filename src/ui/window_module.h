#pragma once

#include <string>
#include <vector>

#include "engine/settings/edition.h"
#include "engine/job/job.h"
#include "engine/settings/settings.h"

// What the program and its window module agree on. The window mode lives
// in a module of its own, libquillmark-ui.so beside the program, which the
// program loads only when a window is to open, so that a console run never
// loads the window toolkit.
namespace quillmark {

inline constexpr char kWindowModule[] = "quillmark-ui";
inline constexpr char kWindowEntry[] = "QuillmarkWindowMode";

// What the window mode is asked to do.
enum class WindowCommand { MainWindow, Uninstall, Screenshots };

// The records the program owns, lent to the window mode for the call.
struct WindowModeCall {
  WindowCommand command = WindowCommand::MainWindow;
  std::string folder;  // where the screenshots go
  std::vector<std::string> files;  // for the main window's list, as if dropped
  std::string lockName;            // of this instance: a second start hands its files to its window
  Settings& settings;
  JobState& job;
  const Edition& edition;
};

// The module's one exported function: carries out the command to its end.
using WindowModeEntry = void (*)(WindowModeCall& call);

}  // namespace quillmark
