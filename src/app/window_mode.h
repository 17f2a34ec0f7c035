#pragma once

#include "ui/window_module.h"

namespace quillmark {

// Carries out the call in the window module; without the module, says on
// standard error that this build has no window mode.
void RunWindowMode(WindowModeCall& call);

}  // namespace quillmark
