#pragma once

#include "ui/window_module.h"

// The window mode's commands: the main window with its event loop until
// the user leaves, and the screenshot of a sample main window.
namespace quillmark {

void RunWindowCommand(WindowModeCall& call);

// What the toolkit needs before it starts: scroll bars that show whenever a
// window scrolls, not only while the pointer moves over it (GTK's overlay
// bars hide that the preferences pages hold more rows). A user's own
// GTK_OVERLAY_SCROLLING stays as it is.
void PrepareToolkit();

}  // namespace quillmark
