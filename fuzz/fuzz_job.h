#pragma once

// The settings and the job of the conversion harnesses: the first bytes of
// an input choose the settings, within the ranges a job accepts.
#include <cstddef>
#include <cstdint>

#include <string>

#include "engine/chain/conversion.h"
#include "engine/job/job_preparation.h"
#include "engine/settings/settings.h"

namespace fuzz {

constexpr size_t kSettingsBytes = 16;

// Settings within the ranges a job accepts, with small sizes so that each
// run stays quick.
inline quillmark::Settings SettingsFrom(const uint8_t* b) {
  quillmark::Settings s;
  quillmark::ApplyDefaultSettings(s, true, quillmark::Edition{}, {});
  s.doImageRotation = b[0] & 1;
  s.imageRotationType = static_cast<quillmark::RotationKind>((b[0] >> 1) % 3);
  s.imageRotation = b[1] * 360 / 256;
  s.doImageResize = (b[0] >> 3) & 1;
  s.imageWidth = 1 + b[2] % 96;
  s.imageHeight = 1 + b[3] % 96;
  s.imageWidthUnit = static_cast<quillmark::SizeUnit>((b[0] >> 4) & 1);
  s.keepAspectRatio = (b[0] >> 5) & 1;
  s.imageResizeAlgorithm = static_cast<quillmark::ResizeFilter>(b[4] % 8);
  s.doImageFlipHorizontal = b[4] >> 7;
  s.doImageColorCorrection = b[5] & 1;
  s.imageBrightness = b[5] % 201 - 100;
  s.imageContrast = b[6] % 201 - 100;
  s.imageGamma = 0.01f + static_cast<float>(b[7]) / 26.0f;
  s.doImageGreyscale = b[6] >> 7;
  s.doImageThreshold = (b[8] & 1);
  s.imageThreshold = b[9];
  s.doImageDither = (b[8] >> 1) & 1;
  s.imageDitherAlgorithm = static_cast<quillmark::DitherAlgorithm>(b[8] >> 5);
  s.doFrame = static_cast<quillmark::FrameKind>((b[10] >> 6) % 3);
  s.solidLeft = s.solidTop = b[10] % 24;
  s.solidRight = s.solidBottom = b[11] % 24;
  s.solidOpacity = b[12];
  s.doWatermark = static_cast<quillmark::WatermarkKind>(b[13] % 3);
  s.text = (b[13] & 8) ? "Q%eol%%width%" : "Quillmark %n%";
  s.fontSize = 6 + b[14] % 10;
  s.textAntialiasing = (b[13] >> 4) & 1;
  s.textPosition = static_cast<quillmark::Position>(b[14] % 10);
  s.textRotation = b[15] % 2 ? 90 : 0;
  s.textXOffset = s.textYOffset = b[15] % 40 - 10;
  s.textBoundary = static_cast<quillmark::Boundary>((b[15] >> 6) & 1);
  return s;
}

// One job prepared as the window prepares it, with the watermark font
// loaded once: fontconfig keeps its caches for the life of the process.
inline const quillmark::JobSetup& Setup() {
  static const quillmark::JobSetup setup = [] {
    quillmark::Settings settings;
    quillmark::ApplyDefaultSettings(settings, true, quillmark::Edition{}, {});
    settings.doWatermark = quillmark::WatermarkKind::Text;
    quillmark::JobRequest request;
    request.origin = quillmark::JobOrigin::Window;
    request.outputFolder = "/";
    request.listedFiles = 1;
    quillmark::JobSetup prepared =
        quillmark::PrepareJob(settings, quillmark::BuildFormatRegistry(), quillmark::Edition{}, request).setup;
    prepared.bmpLimits.maxDecodedBytes = uint64_t{1} << 22;
    prepared.bmpLimits.maxRunLengthPixels = uint64_t{1} << 20;
    prepared.bands.from = UINT64_MAX;  // whole
    // Each input has settings of its own: a watermark kept for one job's
    // settings must not stand in for drawing the next.
    prepared.watermarkCache.reset();
    return prepared;
  }();
  return setup;
}


// Converts the file as the job's plan says into `bytes`; false when it
// is refused or fails.
inline bool ConvertInto(const quillmark::Settings& settings, const quillmark::JobSetup& setup, const std::string& path,
                        std::string& bytes) {
  static const quillmark::FormatRegistry registry = quillmark::BuildFormatRegistry();
  const quillmark::ConversionContext context{settings, setup, registry, {1, 1}};
  quillmark::BmpFile input(path);
  const quillmark::PicturePlan plan = quillmark::PlanPicture(settings, setup, input);
  if (plan.Refused()) return false;
  quillmark::FileValues file;
  file.inputFile = path;
  std::string error;
  const auto keep = [&bytes](std::string_view more) {
    bytes += more;
    return true;
  };
  return quillmark::ConvertTo(context, file, input, plan, keep, error);
}

}  // namespace fuzz
