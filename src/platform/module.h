#pragma once

#include <string>
#include <string_view>

// Modules loaded from the program's folder when they are first needed: the
// drawing module (Cairo, Pango) and the window module (GTK) bring dozens of
// libraries that a console run should not load.
namespace quillmark {

// The file of the module `name` as the system names it: libNAME.so on
// Linux, NAME.dll on Windows.
std::string ModuleFileName(std::string_view name);
// The address of `entry` in the module `name` of the program's folder, or
// null with the reason in `failure`. A loaded module stays for the life of
// the process.
void* LoadModuleEntry(std::string_view name, const char* entry, std::string& failure);

}  // namespace quillmark
