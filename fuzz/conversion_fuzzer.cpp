// A whole single-file conversion from memory, on the runner's own path: the
// first bytes choose the settings, the rest is the BMP file. The JPEG is
// encoded in memory by the project's encoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_job.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < fuzz::kSettingsBytes) return 0;
  static MemoryFile file;
  const std::string path = file.Hold(data + fuzz::kSettingsBytes, size - fuzz::kSettingsBytes);
  std::string bytes;
  fuzz::ConvertInto(fuzz::SettingsFrom(data), fuzz::Setup(), path, bytes);
  return 0;
}
