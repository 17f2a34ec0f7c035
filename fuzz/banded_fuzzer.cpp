// The two ways of converting one picture against each other: whole in
// memory, and a band of a few rows at a time, from the same settings. They
// must give the same bytes, or both fail; anything else aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_job.h"
#include "memory_file.h"

namespace {

// The settings of the input with the steps that need the whole picture
// off, so that most inputs convert in bands.
quillmark::Settings BandedSettings(const uint8_t* data) {
  quillmark::Settings settings = fuzz::SettingsFrom(data);
  settings.doImageRotation = 0;
  settings.doImageResize = 0;
  settings.doImageDither = 0;
  settings.doImageFlipVertical = data[0] >> 7;
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < fuzz::kSettingsBytes) return 0;
  static MemoryFile file;
  const quillmark::Settings settings = BandedSettings(data);
  const std::string path = file.Hold(data + fuzz::kSettingsBytes, size - fuzz::kSettingsBytes);
  const std::optional<quillmark::BmpLayout> layout = quillmark::BmpFile(path).Layout();
  const quillmark::JobSetup& whole = fuzz::Setup();
  if (!layout || uint64_t(layout->size.width) * uint64_t(layout->size.height) * 4 > whole.bmpLimits.maxDecodedBytes) {
    return 0;
  }
  quillmark::JobSetup banded = whole;
  banded.bands = {0, uint64_t(layout->size.width) * 4 * (1 + data[2] % 9)};
  if (!quillmark::PlanPicture(settings, banded, quillmark::BmpFile(path)).bands) return 0;
  std::string wholeBytes, bandedBytes;
  const bool converted = fuzz::ConvertInto(settings, whole, path, wholeBytes);
  if (fuzz::ConvertInto(settings, banded, path, bandedBytes) != converted || bandedBytes != wholeBytes) std::abort();
  return 0;
}
