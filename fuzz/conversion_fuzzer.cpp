// A whole single-file conversion from memory, on the runner's own path: the
// first bytes choose the settings, the rest is the BMP file. The JPEG is
// encoded in memory by the project's encoder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/pipeline.h"
#include "fuzz_job.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < fuzz::kSettingsBytes) return 0;
  static MemoryFile file;
  static const quillmark::FormatRegistry registry = quillmark::BuildFormatRegistry();
  const quillmark::Settings settings = fuzz::SettingsFrom(data);
  quillmark::FileValues values;
  values.inputFile = file.Hold(data + fuzz::kSettingsBytes, size - fuzz::kSettingsBytes);
  std::string error;
  quillmark::ConvertToMemory(settings, fuzz::Setup(), registry, {1, 1}, values, error);
  return 0;
}
