#include "platform/module.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace quillmark {

std::string ModuleFileName(std::string_view name) { return "lib" + std::string(name) + ".so"; }

void* LoadModuleEntry(std::string_view name, const char* entry, std::string& failure) {
  // By its full path (the program's run path is not searched when a
  // sanitizer's interceptor makes the call): beside the program in a build
  // tree, in lib/quillmark/ of an installed one.
  const std::string file = ModuleFileName(name);
  const std::string path = ProgramFile(file, "../lib/quillmark/" + file);
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* address = module ? dlsym(module, entry) : nullptr;
  if (!address) {
    const char* reason = dlerror();
    failure = reason ? reason : path + " has no " + entry;
  }
  return address;
}

}  // namespace quillmark
