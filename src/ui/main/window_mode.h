#pragma once

#include "ui/window_module.h"

// The window mode's commands: the main window with its event loop until
// the user leaves, and the screenshot of a sample main window.
namespace quillmark {

void RunWindowCommand(WindowModeCall& call);

}  // namespace quillmark
