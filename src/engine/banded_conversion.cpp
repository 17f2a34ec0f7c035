#include "engine/banded_conversion.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/bmp_reader.h"
#include "engine/edit_steps.h"
#include "engine/blending.h"
#include "engine/frame.h"
#include "engine/naming.h"
#include "engine/picture_plan.h"
#include "engine/watermark.h"
#include "engine/jpeg_encoder.h"

namespace quillmark {
namespace {

// Why a conversion ends when what watches its bands cannot take one.
constexpr std::string_view kUnwatched = "the picture could not be shown (no memory)";

// The watermark of the settings placed on the file's picture, once for all
// its bands; none without a watermark.
PlacedWatermark PlaceWatermarkOf(const Settings& settings, const JobSetup& setup, const FileValues& file,
                                 MaskNumbers masks) {
  if (settings.doWatermark == WatermarkKind::None) return {};
  const WatermarkSources sources{setup.watermarkFont.get(), setup.watermarkCache.get(), setup.watermarkPicture.get()};
  return PlaceWatermark(file.outputWidth, file.outputHeight, settings, sources, TokenValuesFor(setup, file, masks));
}

// The steps of the whole picture after rotation and resize, up to the
// watermark, on the band whose top row is row `top` of the output; nothing,
// with `error` saying why, when one fails.
Bitmap EditBand(Bitmap band, int top, const FileValues& file, const Settings& settings, std::string& error,
                const Checkpoint& checkpoint) {
  band = ApplyRowSteps(std::move(band), settings, error, checkpoint);
  if (!band) return nullptr;
  band = ApplyFrameToRows(std::move(band), top, file.outputWidth, file.outputHeight, settings);
  if (!band) {
    error = "the frame could not be drawn";
    return nullptr;
  }
  if (settings.doWatermark != WatermarkKind::None) {
    band = To24Bits(std::move(band));
    if (!band) error = "the picture could not be edited";
  }
  return band;
}

// The watermark's part of the band and the output depth: the band as the
// encoder takes it, or nothing, with `error` saying why.
Bitmap FinishBand(Bitmap band, int top, const FileValues& file, const Settings& settings, const JobSetup& setup,
                  const PlacedWatermark& mark, std::string& error) {
  if (settings.doWatermark != WatermarkKind::None) {
    band = ApplyWatermarkToRows(std::move(band), top, file.outputHeight, mark);
    if (!band) {
      error = "the watermark could not be drawn";
      return nullptr;
    }
  }
  band = ApplyBitDepth(std::move(band), file.bitDepth, setup.conversion);
  if (!band) error = "the picture could not be converted to its bit depth";
  return band;
}

}  // namespace

bool ConvertBands(const Settings& settings, const JobSetup& setup, const FormatRegistry& registry,
                  MaskNumbers masks, FileValues& file, BmpFile input, const JpegBandEncoder::Sink& sink,
                  const BandWatch& watch, std::string& error, const Checkpoint& checkpoint) {
  const std::unique_ptr<BmpBands> bands = BmpBands::Open(std::move(input), setup.bmpLimits, error);
  if (!bands) return false;
  const PictureSize size = bands->Size();
  const int64_t rows = BandRows(size, setup.bands);
  // A vertical flip takes the bands from the bottom and flips each.
  const bool upward = settings.doImageFlipVertical != 0;
  file.outputWidth = static_cast<int>(size.width);
  file.outputHeight = static_cast<int>(size.height);
  // Made with the first band, whose resolution and depth the JPEG's header gives.
  std::optional<JpegBandEncoder> encoder;
  PlacedWatermark mark;
  for (int64_t done = 0; done < size.height; done += rows) {
    const int64_t count = std::min(rows, size.height - done);
    const int top = static_cast<int>(done);
    const int64_t sourceTop = upward ? size.height - done - count : done;
    if (!Continues(checkpoint)) {
      error = kAbandoned;
      return false;
    }
    BmpReadResult read = bands->Read(sourceTop, count);
    if (!read.bitmap) {
      error = read.error;
      return false;
    }
    if (watch.read && !watch.read(read.bitmap.get(), sourceTop)) {
      error = kUnwatched;
      return false;
    }
    if (!encoder) file.sourceBitDepth = static_cast<int>(FreeImage_GetBPP(read.bitmap.get()));
    Bitmap band = EditBand(std::move(read.bitmap), top, file, settings, error, checkpoint);
    if (!band) return false;
    if (!encoder) {
      // As for the whole picture, the depth also holds what the edits made
      // of it, and the watermark may name that depth.
      const int edited = static_cast<int>(FreeImage_GetBPP(band.get()));
      file.bitDepth = setup.autoBitDepth
                          ? AutoBitDepth(registry, setup.conversion, std::max(file.sourceBitDepth, edited))
                          : setup.bitDepth;
      mark = PlaceWatermarkOf(settings, setup, file, masks);
      if (mark.failed) {
        error = "the watermark could not be drawn";
        return false;
      }
    }
    band = FinishBand(std::move(band), top, file, settings, setup, mark, error);
    if (!band) return false;
    if (watch.finished && !watch.finished(band.get(), top)) {
      error = kUnwatched;
      return false;
    }
    if (!encoder) encoder.emplace(JpegBandEncoder::FrameOf(size, band.get()), setup.save.jpeg, sink);
    if (!encoder->Write(band.get())) break;
  }
  if (encoder && encoder->Finish()) return true;
  error = "the picture could not be encoded";
  return false;
}

EncodedPicture ConvertInBands(const Settings& settings, const JobSetup& setup, const FormatRegistry& registry,
                              MaskNumbers masks, FileValues& file, BmpFile& input, std::string& error,
                              const Checkpoint& checkpoint) {
  SpooledFile spool;
  if (!spool.Open(setup.outputFolder)) {
    error = "the output file could not be written";
    return {};
  }
  const auto toSpool = [&spool](std::string_view bytes) { return spool.Append(bytes); };
  const bool encoded =
      ConvertBands(settings, setup, registry, masks, file, std::move(input), toSpool, {}, error, checkpoint);
  const bool written = spool.Finish();
  if (!written) error = "the output file could not be written";
  if (!encoded || !written) return {};
  return EncodedPicture::Spooled(std::move(spool));
}

}  // namespace quillmark
