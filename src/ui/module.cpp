// The entry of the window module, the one symbol the program looks up.
#include "ui/main/window_mode.h"

extern "C" __attribute__((visibility("default"))) void QuillmarkWindowMode(quillmark::WindowModeCall& call) {
  quillmark::RunWindowCommand(call);
}
