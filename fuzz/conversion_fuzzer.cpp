// A whole single-file conversion from memory: the first bytes choose the
// settings, the rest is the BMP file. The JPEG is written to memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/overlay.h"
#include "engine/pipeline.h"
#include "memory_file.h"

namespace {

constexpr size_t kSettingsBytes = 16;

// Settings within the ranges a job accepts, with small sizes so that each
// run stays quick.
quillmark::Settings SettingsFrom(const uint8_t* b) {
  quillmark::Settings s;
  quillmark::ApplyDefaultSettings(s, true, quillmark::Edition{}, {});
  s.doImageRotation = b[0] & 1;
  s.imageRotationType = static_cast<int8_t>((b[0] >> 1) % 3);
  s.imageRotation = b[1] * 360 / 256;
  s.doImageResize = (b[0] >> 3) & 1;
  s.imageWidth = 1 + b[2] % 96;
  s.imageHeight = 1 + b[3] % 96;
  s.imageWidthUnit = static_cast<int8_t>((b[0] >> 4) & 1);
  s.keepAspectRatio = (b[0] >> 5) & 1;
  s.imageResizeAlgorithm = static_cast<int8_t>(b[4] % 8);
  s.doImageFlipHorizontal = b[4] >> 7;
  s.doImageColorCorrection = b[5] & 1;
  s.imageBrightness = b[5] % 201 - 100;
  s.imageContrast = b[6] % 201 - 100;
  s.imageGamma = 0.01f + static_cast<float>(b[7]) / 26.0f;
  s.doImageGreyscale = b[6] >> 7;
  s.doImageThreshold = (b[8] & 1);
  s.imageThreshold = b[9];
  s.doImageDither = (b[8] >> 1) & 1;
  s.imageDitherAlgorithm = static_cast<int8_t>(b[8] >> 5);
  s.doFrame = static_cast<int8_t>((b[10] >> 6) % 3);
  s.solidLeft = s.solidTop = b[10] % 24;
  s.solidRight = s.solidBottom = b[11] % 24;
  s.solidOpacity = b[12];
  s.doWatermark = static_cast<int8_t>(b[13] % 3);
  s.text = (b[13] & 8) ? "Q%eol%%width%" : "Quillmark %n%";
  s.fontSize = 6 + b[14] % 10;
  s.textAntialiasing = (b[13] >> 4) & 1;
  s.textPosition = static_cast<int8_t>(b[14] % 10);
  s.textRotation = b[15] % 2 ? 90 : 0;
  s.textXOffset = s.textYOffset = b[15] % 40 - 10;
  s.textBoundary = (b[15] >> 6) & 1;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSettingsBytes) return 0;
  static MemoryFile file;
  const quillmark::Settings settings = SettingsFrom(data);
  static const quillmark::FormatRegistry registry = quillmark::BuildFormatRegistry();
  quillmark::JobSetup setup;
  setup.conversion = "jpg";
  setup.formatNumber = FIF_JPEG;
  setup.autoBitDepth = true;
  setup.saveFlags = quillmark::SaveFlagsFor(settings, "jpg");
  static const auto font = quillmark::LoadWatermarkFont(settings);
  setup.watermarkFont = font;
  setup.bmpLimits.maxDecodedBytes = uint64_t{1} << 22;
  quillmark::FileValues values;
  values.inputFile = file.Hold(data + kSettingsBytes, size - kSettingsBytes);
  std::string error;
  const quillmark::Bitmap picture =
      quillmark::ProcessPicture(settings, setup, registry, {1, 1}, values, error);
  if (picture) {
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_JPEG, picture.get(), memory, setup.saveFlags);
    FreeImage_CloseMemory(memory);
  }
  return 0;
}
