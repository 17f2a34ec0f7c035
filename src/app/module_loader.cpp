/*
 * Runs the window mode from a module loaded at run time.
 */
#include "app/module_loader.h"

#include <cstdio>
#include <string>

#include "platform/module.h"

namespace quillmark {

void RunWindowMode(WindowModeCall& call) {
  std::string failure;
  void* entry = LoadModuleEntry(kWindowModule, kWindowEntry, failure);
  if (!entry) {
    std::fputs("quillmark: the window mode is not installed (the quillmark package holds it); see quillmark --help\n", stderr);
    return;
  }
  // The address carries no type, so WindowModeEntry must match the module's entry.
  reinterpret_cast<WindowModeEntry>(entry)(call);
}

}  // namespace quillmark
