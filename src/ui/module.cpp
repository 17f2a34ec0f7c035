// The entry of the window module, the one symbol the program looks up.
#include "platform/module_entry.h"
#include "ui/main/window_mode.h"

QUILLMARK_MODULE_ENTRY void QuillmarkWindowMode(quillmark::WindowModeCall& call) { quillmark::RunWindowCommand(call); }
