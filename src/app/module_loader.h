#pragma once

#include "ui/window_module.h"

// The program's side of the window mode: it loads libquillmark-ui.so and
// calls its entry (the module's own side is src/ui/main/window_mode.cpp).
namespace quillmark {

// Carries out the call in the window module; without the module, says on
// standard error that this build has no window mode.
void RunWindowMode(WindowModeCall& call);

}  // namespace quillmark
