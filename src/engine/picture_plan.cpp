#include "engine/picture_plan.h"

#include <algorithm>
#include <optional>

#include "engine/chain.h"
#include "engine/edit_steps.h"
#include "engine/picture_sink.h"

namespace quillmark {
namespace {

uint64_t Pixels(PictureSize size) { return static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height); }

// Three pictures of 4 bytes a pixel at most live during a whole
// conversion, each as large as the picture read or as what rotation and
// resize make of it.
uint64_t WholeBytes(PictureSize read, PictureSize rotated, PictureSize output) {
  return 3 * 4 * std::max({Pixels(read), Pixels(rotated), Pixels(output)});
}

// A band as read and two copies the steps make of it, libjpeg's rows, and
// the buffers of the reader and of the spooled output.
uint64_t BandedBytes(PictureSize size, const BandLimits& limits) {
  const auto width = static_cast<uint64_t>(size.width);
  const uint64_t band = static_cast<uint64_t>(BandRows(size, limits)) * width * 4;
  return 3 * band + 32 * width * 3 + (uint64_t{2} << 20);
}

// Bytes in KiB or MiB, rounded up.
std::string Amount(uint64_t bytes) {
  const int shift = bytes < (uint64_t{1} << 20) ? 10 : 20;
  return std::to_string((bytes + (uint64_t{1} << shift) - 1) >> shift) + (shift == 10 ? " KiB" : " MiB");
}

std::string SizeText(PictureSize size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

}  // namespace

int64_t BandRows(PictureSize size, const BandLimits& limits) {
  const auto rows = static_cast<int64_t>(limits.bandBytes / (static_cast<uint64_t>(size.width) * 4));
  return std::min(std::max<int64_t>(rows, 1), size.height);
}

PicturePlan PlanPicture(const Settings& settings, const JobSetup& setup, const BmpFile& input) {
  PicturePlan plan;
  const std::optional<BmpLayout> layout = input.Layout();
  if (!layout) return plan;
  const PictureSize rotated = RotatedSize(layout->size, settings);
  const std::optional<PictureSize> resized = ResizedSize(rotated, settings);
  plan.output = resized.value_or(rotated);
  if (setup.formatNumber == FIF_JPEG &&
      (plan.output.width > kLargestJpegSide || plan.output.height > kLargestJpegSide)) {
    plan.refusal = "the picture would be " + SizeText(plan.output) + " pixels, more than the " +
                   std::to_string(kLargestJpegSide) + " a side a JPEG holds";
    return plan;
  }
  plan.refusal = CheckRunLengthPixels(*layout, setup.bmpLimits);
  if (plan.Refused()) return plan;
  plan.bands = OutputStreams(setup) && ChainWorksOnRows(settings, setup, layout->size) &&
               Pixels(layout->size) * 3 >= setup.bands.from;
  plan.memoryBytes =
      plan.bands ? BandedBytes(layout->size, setup.bands) : WholeBytes(layout->size, rotated, plan.output);
  if (plan.memoryBytes > setup.memoryBudget) {
    plan.refusal = "converting the picture takes " + Amount(plan.memoryBytes) + " of memory, more than the " +
                   Amount(setup.memoryBudget) + " conversions may use";
  }
  return plan;
}

}  // namespace quillmark
