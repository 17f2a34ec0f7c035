#include "engine/chain/chain.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "engine/chain/blending.h"
#include "engine/chain/edit_steps.h"
#include "engine/chain/frame.h"
#include "engine/job/naming.h"
#include "engine/chain/picture_strips.h"
#include "engine/chain/watermark.h"

namespace quillmark {
namespace {

constexpr std::string_view kEdited = "the picture could not be edited";
constexpr std::string_view kDepthFailed = "the picture could not be converted to its bit depth";
constexpr std::string_view kUnwatched = "the picture could not be shown (no memory)";
constexpr std::string_view kNotEncoded = "the picture could not be encoded";

PictureSize SizeOf(FIBITMAP* picture) { return {FreeImage_GetWidth(picture), FreeImage_GetHeight(picture)}; }

bool Always(const Settings&, const JobSetup&, PictureSize) { return true; }

bool Rotates(const Settings& s, const JobSetup&, PictureSize) {
  return s.doImageRotation && s.imageRotation >= 1 && s.imageRotation <= 359;
}
bool Resizes(const Settings& s, const JobSetup&, PictureSize size) { return ResizedSize(size, s).has_value(); }
// The size effects of the steps that change it.
PictureSize Rotated(const Settings& s, PictureSize size) { return RotatedSize(size, s); }
PictureSize Resized(const Settings& s, PictureSize size) { return ResizedSize(size, s).value_or(size); }
bool Flips(const Settings& s, const JobSetup&, PictureSize) {
  return s.doImageFlipHorizontal || s.doImageFlipVertical;
}
bool AdjustsColours(const Settings& s, const JobSetup&, PictureSize) { return s.doImageColorCorrection != 0; }
bool Greys(const Settings& s, const JobSetup&, PictureSize) { return s.doImageGreyscale != 0; }
bool Thresholds(const Settings& s, const JobSetup&, PictureSize) { return s.doImageThreshold != 0; }
bool Dithers(const Settings& s, const JobSetup&, PictureSize) { return s.doImageDither != 0; }
bool Frames(const Settings& s, const JobSetup&, PictureSize) { return s.doFrame != FrameKind::None; }
bool Watermarks(const Settings& s, const JobSetup&, PictureSize) { return s.doWatermark != WatermarkKind::None; }

// A JPEG's depth, grey or colour, is made pixel by pixel; other formats'
// depths may quantise or dither the whole picture.
bool DepthByRows(const Settings&, const JobSetup& setup, PictureSize) {
  return setup.formatNumber == FIF_JPEG && (setup.autoBitDepth || setup.bitDepth == 8 || setup.bitDepth == 24);
}
bool DepthOfWhole(const Settings& s, const JobSetup& setup, PictureSize size) { return !DepthByRows(s, setup, size); }

uint64_t MaxBytes(const StepInput& in) { return in.context.setup.bmpLimits.maxDecodedBytes; }

Bitmap Rotate(Bitmap band, const StepInput& in) {
  return ApplyRotation(std::move(band), in.context.settings, MaxBytes(in), in.context.threads);
}

Bitmap Resize(Bitmap band, const StepInput& in) {
  const auto width = static_cast<int>(in.picture.width), height = static_cast<int>(in.picture.height);
  return ApplyResize(std::move(band), width, height, in.context.settings, MaxBytes(in), in.context.threads);
}

// The frame's and the watermark's canvas and the size tokens' values: no
// later step changes the size.
bool FixOutputSize(FileValues& file, const StepInput& in, FIBITMAP*, std::any&) {
  file.outputWidth = static_cast<int>(in.picture.width);
  file.outputHeight = static_cast<int>(in.picture.height);
  return true;
}

Bitmap Flip(Bitmap band, const StepInput& in) { return ApplyFlip(std::move(band), in.context.settings); }
bool TurnsUpsideDown(const Settings& s) { return s.doImageFlipVertical != 0; }

Bitmap AdjustColours(Bitmap band, const StepInput& in) {
  return ApplyColorAdjustment(std::move(band), in.context.settings);
}
Bitmap Grey(Bitmap band, const StepInput& in) { return ApplyGreyscale(std::move(band), in.context.settings); }
Bitmap Threshold(Bitmap band, const StepInput& in) { return ApplyThreshold(std::move(band), in.context.settings); }
Bitmap Dither(Bitmap band, const StepInput& in) { return ApplyDither(std::move(band), in.context.settings); }

Bitmap Frame(Bitmap band, const StepInput& in) {
  return ApplyFrameToRows(std::move(band), static_cast<int>(in.top), in.file.outputWidth, in.file.outputHeight,
                          in.context.settings);
}

Bitmap ToColour(Bitmap band, const StepInput&) { return To24Bits(std::move(band)); }

// An automatic depth also holds what the edits made of the picture: a
// rotated palette picture or a coloured frame on a 1-bit picture is 24-bit
// by now and would otherwise come out grey.
bool SettleDepth(FileValues& file, const StepInput& in, FIBITMAP* band, std::any&) {
  const JobSetup& setup = in.context.setup;
  const int edited = static_cast<int>(FreeImage_GetBPP(band));
  file.bitDepth = setup.autoBitDepth
                      ? AutoBitDepth(in.context.registry, setup.conversion, std::max(file.sourceBitDepth, edited))
                      : setup.bitDepth;
  return true;
}

using Mark = std::shared_ptr<const PlacedWatermark>;

// Drawn and placed once for all the bands of the picture.
bool PlaceMark(FileValues& file, const StepInput& in, FIBITMAP*, std::any& prepared) {
  const Settings& settings = in.context.settings;
  const JobSetup& setup = in.context.setup;
  const WatermarkSources sources{setup.watermarkFont.get(), setup.watermarkCache.get(), setup.watermarkPicture.get()};
  auto mark = std::make_shared<PlacedWatermark>(PlaceWatermark(
      file.outputWidth, file.outputHeight, settings, sources, TokenValuesFor(setup, file, in.context.masks)));
  if (mark->failed) return false;
  prepared = Mark(std::move(mark));
  return true;
}

Bitmap BlendMark(Bitmap band, const StepInput& in) {
  return ApplyWatermarkToRows(std::move(band), static_cast<int>(in.top), in.file.outputHeight,
                              *std::any_cast<const Mark&>(in.prepared));
}

Bitmap ToOutputDepth(Bitmap band, const StepInput& in) {
  return ApplyBitDepth(std::move(band), in.file.bitDepth, in.context.setup.conversion);
}

// The memory models of the steps, from the peaks measured on a 12000 x
// 9000 picture (24-bit unless said), each step alone: FreeImage's steps
// make a new picture beside their input, some with scratch pictures of
// their own.
uint64_t Pixels(PictureSize size) { return static_cast<uint64_t>(size.width) * static_cast<uint64_t>(size.height); }

// The picture brought to 24 bits first where the step needs it, beside its input.
StepMemory InColour(const PlannedPicture& input, bool converts) {
  if (!converts) return {input.Bytes(), input};
  const PlannedPicture colour{input.size, 24};
  return {input.Bytes() + colour.Bytes(), colour};
}

// The step makes `output` beside its input (brought to colour first when
// `converts`), with `scratch` more bytes.
StepMemory Beside(const PlannedPicture& input, bool converts, PlannedPicture output, uint64_t scratch = 0) {
  const StepMemory colour = InColour(input, converts);
  return {std::max(colour.peakBytes, colour.output.Bytes() + output.Bytes() + scratch), output};
}

int ColourBits(int bits) { return bits == 32 ? 32 : 24; }

// A step on strips side by side holds the strips in making beside the
// picture they are pasted into: two a thread are cut, so at most half of it.
uint64_t StripsInMaking(uint64_t outputBytes) { return outputBytes / 2; }

// A quarter turn makes the turned picture (646 MiB measured, 794 on
// strips); other angles
// shear it three times, two pictures of the canvas alive at once (1,512);
// the advanced rotation works on 13 bytes a pixel of scratch (1,699).
StepMemory RotationMemory(const Settings& s, const JobSetup&, const PlannedPicture& in) {
  const bool converts = in.bits <= 16 || in.bits > 32;
  const PlannedPicture turned{Rotated(s, in.size), ColourBits(in.bits)};
  if (s.imageRotationType == RotationKind::Advanced) return Beside(in, converts, turned, 13 * Pixels(in.size));
  const bool quarter = s.imageRotation % 90 == 0;
  return Beside(in, converts, turned, quarter ? StripsInMaking(turned.Bytes()) : turned.Bytes());
}

// FreeImage resizes in two passes through a picture of the new width and
// the old height (565 MiB measured for a half, 1,515 for one and a half).
StepMemory ResizeMemory(const Settings& s, const JobSetup&, const PlannedPicture& in) {
  const PictureSize target = Resized(s, in.size);
  const int bits = ColourBits(in.bits);
  const PlannedPicture between{{target.width, in.size.height}, bits};
  const PlannedPicture resized{target, bits};
  return Beside(in, in.bits < 24, resized, between.Bytes() + StripsInMaking(std::max(between.Bytes(), resized.Bytes())));
}

StepMemory ColourMemory(const Settings&, const JobSetup&, const PlannedPicture& in) {
  return InColour(in, in.bits < 8 || in.bits == 16 || in.bits > 32);
}
StepMemory GreyMemory(const Settings&, const JobSetup&, const PlannedPicture& in) {
  const PlannedPicture grey{in.size, 8};
  return Beside(in, in.bits > 32, grey, StripsInMaking(grey.Bytes()));
}
StepMemory ThresholdMemory(const Settings&, const JobSetup&, const PlannedPicture& in) {
  return Beside(in, in.bits < 4 || in.bits > 32, {in.size, 1});
}
// Dithering goes through a grey picture (538 MiB measured).
StepMemory DitherMemory(const Settings&, const JobSetup&, const PlannedPicture& in) {
  return Beside(in, in.bits < 4 || in.bits > 32, {in.size, 1}, Pixels(in.size));
}
// The frame is drawn on two surfaces a tile at a time.
StepMemory FrameMemory(const Settings& s, const JobSetup&, const PlannedPicture& in) {
  const auto w = static_cast<uint64_t>(in.size.width), h = static_cast<uint64_t>(in.size.height);
  const auto sides = static_cast<uint64_t>(std::max(0, s.solidTop) + std::max(0, s.solidBottom)) * w +
                     static_cast<uint64_t>(std::max(0, s.solidLeft) + std::max(0, s.solidRight)) * h;
  const StepMemory colour = InColour(in, in.bits != 24);
  return {colour.peakBytes + 8 * std::min<uint64_t>(sides, uint64_t{16} << 20), colour.output};
}
StepMemory ToColourMemory(const Settings&, const JobSetup&, const PlannedPicture& in) {
  return InColour(in, in.bits != 24);
}
StepMemory DepthMemory(const Settings&, const JobSetup& setup, const PlannedPicture& in) {
  // An automatic depth is known only once the edits are made: the larger
  // one is counted.
  const PlannedPicture output{in.size, setup.autoBitDepth ? std::max(24, in.bits) : setup.bitDepth};
  if (output.bits == in.bits) return {in.Bytes(), in};
  return {in.Bytes() + output.Bytes() + StripsInMaking(output.Bytes()), output};
}


constexpr ChainStep kSteps[] = {
    {"rotation", Rotates, Reach::Whole, "the picture could not be rotated", nullptr, Rotate, nullptr, RotationMemory,
     Rotated},
    {"resize", Resizes, Reach::Whole, "the picture could not be resized", nullptr, Resize, nullptr, ResizeMemory,
     Resized},
    {"output size", Always, Reach::Rows, {}, FixOutputSize},
    {"flip", Flips, Reach::Rows, kEdited, nullptr, Flip, TurnsUpsideDown},
    {"colour adjustment", AdjustsColours, Reach::Rows, kEdited, nullptr, AdjustColours, nullptr, ColourMemory},
    {"greyscale", Greys, Reach::Rows, kEdited, nullptr, Grey, nullptr, GreyMemory},
    {"threshold", Thresholds, Reach::Rows, kEdited, nullptr, Threshold, nullptr, ThresholdMemory},
    {"dither", Dithers, Reach::Whole, kEdited, nullptr, Dither, nullptr, DitherMemory},
    {"frame", Frames, Reach::Rows, "the frame could not be drawn", nullptr, Frame, nullptr, FrameMemory},
    // A watermark is blended into a 24-bit picture: bringing the picture
    // there first lets its %bpp% name the depth the file gets.
    {"colour for the watermark", Watermarks, Reach::Rows, kEdited, nullptr, ToColour, nullptr, ToColourMemory},
    {"output depth", Always, Reach::Rows, {}, SettleDepth},
    {"watermark", Watermarks, Reach::Rows, "the watermark could not be drawn", PlaceMark, BlendMark},
    {"bit depth", DepthByRows, Reach::Rows, kDepthFailed, nullptr, ToOutputDepth, nullptr, DepthMemory},
    {"bit depth of the whole picture", DepthOfWhole, Reach::Whole, kDepthFailed, nullptr, ToOutputDepth, nullptr,
     DepthMemory},
};

constexpr size_t kStepCount = std::size(kSteps);

// One picture through the chain.
class ChainRun {
 public:
  ChainRun(const ConversionContext& context, FileValues& file, std::string& error)
      : context_(context), file_(file), error_(error) {}

  bool Run(PictureSource& source, PictureSink& sink, const ChainWatch& watch) {
    const PictureSize size = source.Size();
    const int64_t rows = std::max<int64_t>(1, source.BandRows());
    whole_ = rows >= size.height;
    const Settings& settings = context_.settings;
    if (!whole_ && !ChainWorksOnRows(settings, context_.setup, size)) return Fail(kEdited);
    const bool upward = std::ranges::any_of(kSteps, [&](const ChainStep& step) {
      return step.upsideDown && step.on(settings, context_.setup, size) && step.upsideDown(settings);
    });
    for (int64_t done = 0; done < size.height; done += rows) {
      if (!context_.Continues()) return Fail(kAbandoned);
      const int64_t count = std::min(rows, size.height - done);
      const int64_t sourceTop = upward ? size.height - done - count : done;
      BmpReadResult read = source.Read(sourceTop, count);
      if (!read.bitmap) return Fail(read.error);
      if (watch.read && !watch.read(read.bitmap.get(), sourceTop)) return Fail(kUnwatched);
      if (done == 0) file_.sourceBitDepth = static_cast<int>(FreeImage_GetBPP(read.bitmap.get()));
      const Bitmap band = Edit(std::move(read.bitmap), done, size);
      if (!band) return false;
      if (watch.finished && !watch.finished(band.get(), done)) return Fail(kUnwatched);
      if (!sink.Take(band.get(), whole_ ? SizeOf(band.get()) : size)) return Fail(kNotEncoded);
    }
    return sink.Finish() || Fail(kNotEncoded);
  }

 private:
  bool Fail(std::string_view why) {
    error_ = why;
    return false;
  }

  // The band through every step that acts on the picture; nothing, with
  // the error, when one fails. The first band prepares what the steps make
  // once a file.
  Bitmap Edit(Bitmap band, int64_t top, PictureSize size) {
    for (size_t i = 0; i < kStepCount; ++i) {
      const ChainStep& step = kSteps[i];
      const PictureSize picture = whole_ ? SizeOf(band.get()) : size;
      if (!step.on(context_.settings, context_.setup, picture)) continue;
      if (!context_.Continues()) return Failed(kAbandoned);
      const StepInput input{context_, file_, top, picture, prepared_[i]};
      if (top == 0 && step.prepare && !step.prepare(file_, input, band.get(), prepared_[i])) {
        return Failed(step.failure);
      }
      if (!step.apply) continue;
      band = OnStrips(step, band.get()) ? OnRowStrips(step, std::move(band), input) : step.apply(std::move(band), input);
      if (!band) return Failed(step.failure);
    }
    return band;
  }

  // A step on the rows of a big picture or band works on strips of it
  // side by side; not one that turns the picture upside down, nor one on
  // palette pixels, whose colours some steps change in the palette.
  bool OnStrips(const ChainStep& step, FIBITMAP* picture) const {
    return step.reach == Reach::Rows && FreeImage_GetBPP(picture) >= 24 &&
           !(step.upsideDown && step.upsideDown(context_.settings)) && WorthStrips(picture, context_.threads);
  }

  Bitmap OnRowStrips(const ChainStep& step, Bitmap picture, const StepInput& input) const {
    return ApplyOnRowStrips(std::move(picture), context_.threads, [&](Bitmap strip, int64_t top) {
      const StepInput onStrip{input.context, input.file, input.top + top, input.picture, input.prepared};
      return step.apply(std::move(strip), onStrip);
    });
  }

  Bitmap Failed(std::string_view why) {
    Fail(why);
    return nullptr;
  }

  const ConversionContext& context_;
  FileValues& file_;
  std::string& error_;
  bool whole_ = true;
  std::array<std::any, kStepCount> prepared_;
};

}  // namespace

uint64_t PlannedPicture::Bytes() const {
  const uint64_t row = (static_cast<uint64_t>(size.width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
  return row * static_cast<uint64_t>(size.height);
}

std::span<const ChainStep> ChainSteps() { return kSteps; }

PictureSize ChainOutputSize(const Settings& settings, const JobSetup& setup, PictureSize size) {
  for (const ChainStep& step : kSteps) {
    if (step.size && step.on(settings, setup, size)) size = step.size(settings, size);
  }
  return size;
}

bool ChainWorksOnRows(const Settings& settings, const JobSetup& setup, PictureSize size) {
  return std::ranges::none_of(
      kSteps, [&](const ChainStep& step) { return step.reach == Reach::Whole && step.on(settings, setup, size); });
}

bool RunChain(const ConversionContext& context, FileValues& file, PictureSource& source, PictureSink& sink,
              std::string& error, const ChainWatch& watch) {
  return ChainRun(context, file, error).Run(source, sink, watch);
}

}  // namespace quillmark
