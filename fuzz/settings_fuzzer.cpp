// Loads arbitrary bytes as the settings file, migrations included, and
// writes the record back.
#include <cstddef>
#include <cstdint>

#include "engine/settings/settings_file.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  quillmark::Settings settings;
  quillmark::LoadSettings(settings, file.Hold(data, size), quillmark::Edition{}, {1920, 1080});
  quillmark::SaveSettings(settings, "/dev/null/unwritable", quillmark::Edition{});
  return 0;
}
