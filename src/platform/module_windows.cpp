#include "platform/module.h"

#include <windows.h>

#include "platform/paths.h"
#include "platform/windows_path.h"

namespace quillmark {
namespace {

std::string LastErrorText() {
  wchar_t* text = nullptr;
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const DWORD length = FormatMessageW(flags, nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text ? text : L"", length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
  return NarrowText(message);
}

}  // namespace

std::string ModuleFileName(std::string_view name) { return std::string(name) + ".dll"; }

// From the program's folder alone, by its full path, and the libraries it
// needs from its own folder and the system's: never the current folder or
// PATH, where another program could plant a library of that name.
void* LoadModuleEntry(std::string_view name, const char* entry, std::string& failure) {
  const std::string path = ProgramFolder() + ModuleFileName(name);
  const HMODULE module = LoadLibraryExW(WidePath(path).c_str(), nullptr,
                                        LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) {
    failure = path + ": " + LastErrorText();
    return nullptr;
  }
  void* address = reinterpret_cast<void*>(GetProcAddress(module, entry));
  if (!address) failure = path + " has no " + entry;
  return address;
}

}  // namespace quillmark
