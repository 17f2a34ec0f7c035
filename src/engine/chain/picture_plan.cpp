#include "engine/chain/picture_plan.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/chain/chain.h"
#include "engine/chain/edit_steps.h"
#include "engine/formats/jpeg_encoder.h"
#include "engine/chain/picture_sink.h"
#include "engine/chain/picture_source.h"

namespace quillmark {
namespace {

uint64_t Pixels(PictureSize size) { return static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height); }

// The bits of the pixels of the picture the reader makes of the file.
int DecodedBits(const BmpLayout& layout) {
  if (layout.bitCount == 2) return 4;
  return layout.bitCount == 16 ? 24 : layout.bitCount;  // bit fields of no common layout become 24-bit
}

// The most a whole conversion holds: the picture read, each step's most as
// it works, and at the end what the encoding takes: libjpeg's coefficients
// of the whole picture for a progressive or optimised JPEG (963 MiB
// measured on a 12000 x 9000 picture, 646 for the baseline's rotation),
// and the output's bytes while they are kept in memory.
uint64_t WholeBytes(const Settings& settings, const JobSetup& setup, const BmpLayout& layout, bool spooled) {
  PlannedPicture picture{layout.size, DecodedBits(layout)};
  uint64_t most = picture.Bytes();
  for (const ChainStep& step : ChainSteps()) {
    if (!step.memory || !step.on(settings, setup, picture.size)) continue;
    const StepMemory taken = step.memory(settings, setup, picture);
    most = std::max(most, taken.peakBytes);
    picture = taken.output;
  }
  const uint64_t pixels = Pixels(picture.size);
  uint64_t encoding = spooled ? 0 : pixels * 3 / 2;
  if (setup.formatNumber == FIF_JPEG && !JpegEncoder::Streams(setup.save.jpeg)) {
    encoding += (picture.bits == 8 ? 2 : 6) * pixels;
  }
  return std::max(most, picture.Bytes() + encoding);
}

// A resize streaming a big picture holds a window of the rows its filter
// reaches (three rows each side at most, as many more as it shrinks by),
// as wide as the picture it makes unless it widens it, the band it makes
// of them, and a row of sums for each of up to 16 threads.
uint64_t ResizeWindowBytes(PictureSize from, PictureSize to, uint64_t bandRows) {
  constexpr uint64_t kSumRows = 16;
  constexpr double kWidestFilter = 3;
  const double shrink = std::max(1.0, static_cast<double>(from.height) / static_cast<double>(to.height));
  const auto windowRows = static_cast<uint64_t>(2 * std::ceil(kWidestFilter * shrink) + 1);
  const auto rowBytes = static_cast<uint64_t>(to.width <= from.width ? to.width : from.width) * 4;
  const auto madeRows = static_cast<uint64_t>(std::ceil(static_cast<double>(bandRows) / shrink)) + windowRows;
  const auto wider = static_cast<uint64_t>(std::max(to.width, from.width)) * 4;
  return windowRows * rowBytes + madeRows * wider * 2 + kSumRows * rowBytes * 8;
}

// A band as read and two copies the steps make of it (a turned picture's
// bands are strips of columns, wider), what the streaming steps hold,
// libjpeg's rows, and the buffers of the reader and of the spooled output.
uint64_t BandedBytes(const Settings& settings, const JobSetup& setup, PictureSize size) {
  const bool turned = SourceQuarterTurn(settings) != 0;
  const BandLimits bands = ChainBands(settings, setup);
  const auto rows = static_cast<uint64_t>(turned ? TurnedBandRows(size, bands) : BandRows(size, bands));
  const auto across = static_cast<uint64_t>(turned ? size.height : size.width);
  uint64_t most = 3 * rows * across * 4;
  PictureSize picture = size;
  for (const ChainStep& step : ChainSteps()) {
    if (!step.on(settings, setup, picture)) continue;
    const PictureSize before = picture;
    if (step.size) picture = step.size(settings, picture);
    if (step.stage && before != picture) most += ResizeWindowBytes(before, picture, rows);
  }
  // A finished band waits for the encoder while the next one is made.
  const auto firstHeight = static_cast<uint64_t>(turned ? size.width : size.height);
  most += (rows * static_cast<uint64_t>(picture.height) / firstHeight + 2) * static_cast<uint64_t>(picture.width) * 4;
  return most + 32 * static_cast<uint64_t>(picture.width) * 3 + (uint64_t{2} << 20);
}

// Bytes in KiB or MiB, rounded up.
std::string Amount(uint64_t bytes) {
  const int shift = bytes < (uint64_t{1} << 20) ? 10 : 20;
  return std::to_string((bytes + (uint64_t{1} << shift) - 1) >> shift) + (shift == 10 ? " KiB" : " MiB");
}

std::string SizeText(PictureSize size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

}  // namespace

BandLimits ChainBands(const Settings& settings, const JobSetup& setup) {
  BandLimits bands = setup.bands;
  if (settings.doImageResize) bands.bandBytes = std::max(bands.bandBytes, bands.resizeBandBytes);
  return bands;
}

int64_t BandRows(PictureSize size, const BandLimits& limits) {
  const auto rows = static_cast<int64_t>(limits.bandBytes / (static_cast<uint64_t>(size.width) * 4));
  return std::min(std::max<int64_t>(rows, 1), size.height);
}

PicturePlan PlanPicture(const Settings& settings, const JobSetup& setup, const BmpFile& input) {
  PicturePlan plan;
  const std::optional<BmpLayout> layout = input.Layout();
  if (!layout) return plan;
  plan.output = ChainOutputSize(settings, setup, layout->size);
  if (setup.formatNumber == FIF_JPEG &&
      (plan.output.width > kLargestJpegSide || plan.output.height > kLargestJpegSide)) {
    plan.refusal = "the picture would be " + SizeText(plan.output) + " pixels, more than the " +
                   std::to_string(kLargestJpegSide) + " a side a JPEG holds";
    return plan;
  }
  plan.refusal = CheckRunLengthPixels(*layout, setup.bmpLimits);
  if (plan.Refused()) return plan;
  const bool big = Pixels(layout->size) * 3 >= setup.bands.from;
  plan.bands = big && OutputStreams(setup) && ChainGoesInBands(settings, setup, layout->size);
  plan.spooled = big && !setup.dryRun;
  plan.memoryBytes =
      plan.bands ? BandedBytes(settings, setup, layout->size) : WholeBytes(settings, setup, *layout, plan.spooled);
  if (plan.memoryBytes > setup.memoryBudget) {
    plan.refusal = "converting the picture takes " + Amount(plan.memoryBytes) + " of memory, more than the " +
                   Amount(setup.memoryBudget) + " conversions may use";
  }
  return plan;
}

}  // namespace quillmark
