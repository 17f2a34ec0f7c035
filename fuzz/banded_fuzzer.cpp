// The two ways of converting one picture against each other: whole in
// memory, and a band of a few rows at a time, from the same settings. They
// must give the same bytes, or both fail; anything else aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/banded_conversion.h"
#include "engine/picture_plan.h"
#include "engine/pipeline.h"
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
  static const quillmark::FormatRegistry registry = quillmark::BuildFormatRegistry();
  const quillmark::Settings settings = BandedSettings(data);
  const std::string path = file.Hold(data + fuzz::kSettingsBytes, size - fuzz::kSettingsBytes);
  const std::optional<quillmark::BmpLayout> layout = quillmark::BmpFile(path).Layout();
  const quillmark::JobSetup& whole = fuzz::Setup();
  if (!layout || uint64_t(layout->size.width) * uint64_t(layout->size.height) * 4 > whole.bmpLimits.maxDecodedBytes) {
    return 0;
  }
  quillmark::JobSetup banded = whole;
  const uint64_t rows = 1 + data[2] % 9;
  banded.bands = {0, uint64_t(layout->size.width) * 4 * rows};
  if (!quillmark::PlanPicture(settings, banded, quillmark::BmpFile(path)).bands) return 0;

  quillmark::FileValues wholeFile, bandedFile;
  wholeFile.inputFile = bandedFile.inputFile = path;
  std::string wholeError, bandedError, bandedBytes;
  const quillmark::EncodedPicture expected =
      quillmark::ConvertToMemory(settings, whole, registry, {1, 1}, wholeFile, wholeError);
  const auto keep = [&bandedBytes](std::string_view bytes) {
    bandedBytes += bytes;
    return true;
  };
  const bool converted = quillmark::ConvertBands(settings, banded, registry, {1, 1}, bandedFile,
                                                 quillmark::BmpFile(path), keep, {}, bandedError);
  if (converted != expected.Valid() || (converted && bandedBytes != expected.Bytes())) std::abort();
  return 0;
}
