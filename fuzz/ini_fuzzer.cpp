// Feeds arbitrary text to the INI reader: settings files, profiles and
// language files all go through it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/settings/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const quillmark::IniFile file = quillmark::IniFile::Parse(text);
  for (const char* group : {"General", "CLI", "Menu", ""}) {
    if (const quillmark::IniGroup* found = file.Group(group)) {
      for (const quillmark::IniEntry& entry : found->entries) file.Read(group, entry.key, "x");
    }
  }
  return 0;
}
