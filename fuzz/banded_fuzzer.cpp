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

// The settings of the input with only the steps that go in bands: quarter
// turns, a resize to a quarter up to twice each side with any filter, any
// dither; so that most inputs convert in bands.
quillmark::Settings BandedSettings(const uint8_t* data) {
  using namespace quillmark;
  Settings settings = fuzz::SettingsFrom(data);
  settings.doImageRotation = data[1] & 1;
  settings.imageRotation = 90 * (1 + (data[1] >> 1) % 3);
  settings.imageRotationType = RotationKind::Simple;
  settings.doImageResize = (data[1] >> 3) & 1;
  settings.keepAspectRatio = 0;
  settings.imageWidthUnit = settings.imageHeightUnit = SizeUnit::Percent;
  settings.imageWidth = 25 + data[3] % 176;
  settings.imageHeight = 25 + data[4] % 176;
  settings.imageResizeAlgorithm = static_cast<ResizeFilter>(data[5] % 6);
  settings.imageResizeType = ResizeKind::AllImages;
  settings.doImageDither = (data[1] >> 4) & 1;
  settings.imageDitherAlgorithm = static_cast<DitherAlgorithm>(data[6] % 7);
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
  // A whole picture's edits are held to the reading limit; a band's are not.
  const quillmark::PictureSize output = quillmark::ChainOutputSize(settings, whole, layout->size);
  if (uint64_t(output.width) * uint64_t(output.height) * 4 > whole.bmpLimits.maxDecodedBytes) return 0;
  quillmark::JobSetup banded = whole;
  const uint64_t bandBytes = uint64_t(layout->size.width) * 4 * (1 + data[2] % 9);
  banded.bands = {0, bandBytes, bandBytes};
  if (!quillmark::PlanPicture(settings, banded, quillmark::BmpFile(path)).bands) return 0;
  std::string wholeBytes, bandedBytes;
  const bool converted = fuzz::ConvertInto(settings, whole, path, wholeBytes);
  if (fuzz::ConvertInto(settings, banded, path, bandedBytes) != converted || bandedBytes != wholeBytes) std::abort();
  return 0;
}
