#include "engine/chain/chain.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "engine/chain/band_dither.h"
#include "engine/chain/band_resize.h"
#include "engine/chain/blending.h"
#include "engine/chain/edit_steps.h"
#include "engine/chain/frame.h"
#include "engine/job/naming.h"
#include "engine/chain/picture_strips.h"
#include "engine/chain/watermark.h"
#include "platform/worker_thread.h"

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

// A whole picture's steps are held to the limit it was read with; a band's
// are held by the bands' size.
uint64_t MaxBytes(const StepInput& in) {
  return in.inBands ? UINT64_MAX : in.context.setup.bmpLimits.maxDecodedBytes;
}

Bitmap Rotate(Bitmap band, const StepInput& in) {
  return ApplyRotation(std::move(band), in.context.settings, MaxBytes(in), in.context.threads);
}

// A quarter turn streams: 90 and 270 degrees from the columns the source
// reads, 180 band by band, each turned and the bands bottom first. Other
// angles shear the whole picture, and the advanced rotation reaches rows
// across the picture.
bool TurnsByQuarters(const Settings& s) {
  return s.imageRotationType == RotationKind::Simple && s.imageRotation % 90 == 0;
}
bool TurnsHalf(const Settings& s) { return TurnsByQuarters(s) && s.imageRotation == 180; }

bool AlwaysStreams(const Settings&) { return true; }

std::unique_ptr<BandStage> ResizeStage(const StageInput& in) {
  const Settings& s = in.context.settings;
  return MakeResizeStage(in.picture, Resized(s, in.picture), ResizeFilterOf(s), in.order, in.context.threads);
}

std::unique_ptr<BandStage> DitherStage(const StageInput& in) {
  return MakeDitherStage(DitherAlgorithmOf(in.context.settings), in.picture, in.order, in.context.setup.outputFolder);
}
bool DithersBottomFirst(const Settings& s) { return DitherTakesBottomFirst(DitherAlgorithmOf(s)); }
bool DitherStreamsBands(const Settings& s) { return DitherStreams(DitherAlgorithmOf(s)); }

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
    {"rotation", Rotates, Reach::Whole, "the picture could not be rotated", nullptr, Rotate, TurnsHalf, RotationMemory,
     Rotated, TurnsByQuarters},
    {"resize", Resizes, Reach::Whole, "the picture could not be resized", nullptr, Resize, nullptr, ResizeMemory,
     Resized, AlwaysStreams, ResizeStage},
    {"output size", Always, Reach::Rows, {}, FixOutputSize},
    {"flip", Flips, Reach::Rows, kEdited, nullptr, Flip, TurnsUpsideDown},
    {"colour adjustment", AdjustsColours, Reach::Rows, kEdited, nullptr, AdjustColours, nullptr, ColourMemory},
    {"greyscale", Greys, Reach::Rows, kEdited, nullptr, Grey, nullptr, GreyMemory},
    {"threshold", Thresholds, Reach::Rows, kEdited, nullptr, Threshold, nullptr, ThresholdMemory},
    {"dither", Dithers, Reach::Whole, kEdited, nullptr, Dither, nullptr, DitherMemory, nullptr, DitherStreamsBands,
     DitherStage, DithersBottomFirst},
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

// One picture through the chain: read whole, as one band, or band by band,
// each going down the steps as far as the next stage, which passes on the
// bands it can make.
class ChainRun {
 public:
  ChainRun(const ConversionContext& context, FileValues& file, std::string& error)
      : context_(context), file_(file), error_(error) {}

  bool Run(PictureSource& source, PictureSink& sink, const ChainWatch& watch) {
    const PictureSize size = source.Size();
    turn_ = source.QuarterTurn();
    const PictureSize first = turn_ ? PictureSize{size.height, size.width} : size;
    const int64_t rows = std::max<int64_t>(1, source.BandRows());
    whole_ = !turn_ && rows >= size.height;
    sink_ = &sink;
    watch_ = &watch;
    if (!whole_ && !Plan(size)) return false;
    // With a core to spare, the sink encodes a band while the steps make
    // the next one.
    if (!whole_ && context_.threads > 1) encoder_.emplace();
    const BandOrder order = whole_ ? BandOrder::TopFirst : order_.front();
    for (int64_t done = 0; done < first.height; done += rows) {
      if (!context_.Continues()) return Fail(kAbandoned);
      const int64_t count = std::min(rows, first.height - done);
      const int64_t top = order == BandOrder::TopFirst ? done : first.height - done - count;
      BmpReadResult read = source.Read(top, count);
      if (!read.bitmap) return Fail(read.error);
      const int64_t sourceTop = turn_ ? 0 : top;
      if (watch.read && !watch.read(read.bitmap.get(), sourceTop, source.LastLeft())) return Fail(kUnwatched);
      if (done == 0) file_.sourceBitDepth = static_cast<int>(FreeImage_GetBPP(read.bitmap.get()));
      if (!Feed(0, {std::move(read.bitmap), top})) return false;
    }
    for (size_t i = 0; i < kStepCount; ++i) {
      if (stages_[i] && !stages_[i]->Finish(Onward(i))) return Failed(kSteps[i].failure);
    }
    if (!Encoded()) return Fail(kNotEncoded);
    return sink.Finish() || Fail(kNotEncoded);
  }

 private:
  bool Fail(std::string_view why) {
    error_ = why;
    return false;
  }
  // A failure of a step or of the sink, whose reason is set already when
  // it is empty here.
  bool Failed(std::string_view why) {
    if (error_.empty()) error_ = why.empty() ? kEdited : why;
    return false;
  }

  bool On(size_t i, PictureSize picture) const {
    return kSteps[i].on(context_.settings, context_.setup, picture);
  }

  // The size of the picture as it reaches each step, the order its bands
  // go on in after it (the sink takes them top first; a step that turns
  // the picture upside down turns the order, and one that takes them bottom
  // first wants them so), and the stages of the steps that stream.
  bool Plan(PictureSize size) {
    const Settings& settings = context_.settings;
    if (!ChainGoesInBands(settings, context_.setup, size) || SourceQuarterTurn(settings) != turn_) {
      return Fail(kEdited);
    }
    for (size_t i = 0; i < kStepCount; ++i) {
      sizes_[i] = size;
      if (kSteps[i].size && On(i, size)) size = kSteps[i].size(settings, size);
    }
    sizes_[kStepCount] = size;
    BandOrder wanted = BandOrder::TopFirst;
    for (size_t i = kStepCount; i-- > 0;) {
      order_[i + 1] = wanted;
      const ChainStep& step = kSteps[i];
      if (!On(i, sizes_[i])) continue;
      if (step.stage) {
        stages_[i] = step.stage({context_, sizes_[i], wanted});
        if (!stages_[i]) return Fail(step.failure);
      }
      if (step.upsideDown && step.upsideDown(settings)) wanted = Reversed(wanted);
      if (step.bottomFirst && step.bottomFirst(settings)) wanted = BandOrder::BottomFirst;
    }
    order_[0] = wanted;
    return true;
  }

  BandOut Onward(size_t i) {
    return [this, i](Band band) { return Feed(i + 1, std::move(band)); };
  }

  // The band through the steps from step `from` on, as far as a stage or
  // the sink.
  bool Feed(size_t from, Band band) {
    for (size_t i = from; i < kStepCount; ++i) {
      const ChainStep& step = kSteps[i];
      const PictureSize picture = whole_ ? SizeOf(band.bitmap.get()) : sizes_[i];
      if (!On(i, picture)) continue;
      if (!context_.Continues()) return Fail(kAbandoned);
      if (stages_[i]) return stages_[i]->Take(std::move(band), Onward(i)) || Failed(step.failure);
      const StepInput input{context_, file_, band.top, picture, prepared_[i], !whole_};
      if (!isPrepared_[i] && step.prepare && !step.prepare(file_, input, band.bitmap.get(), prepared_[i])) {
        return Fail(step.failure);
      }
      isPrepared_[i] = true;
      if (!step.apply) continue;
      band.bitmap = OnStrips(step, band.bitmap.get()) ? OnRowStrips(step, std::move(band.bitmap), input)
                                                      : step.apply(std::move(band.bitmap), input);
      if (!band.bitmap) return Fail(step.failure);
      if (!whole_ && step.upsideDown && step.upsideDown(context_.settings)) {
        band.top = sizes_[i + 1].height - band.top - FreeImage_GetHeight(band.bitmap.get());
      }
    }
    if (watch_->finished && !watch_->finished(band.bitmap.get(), band.top)) return Fail(kUnwatched);
    const PictureSize size = whole_ ? SizeOf(band.bitmap.get()) : sizes_[kStepCount];
    if (!encoder_) return sink_->Take(band.bitmap.get(), size) || Fail(kNotEncoded);
    if (!Encoded()) return Fail(kNotEncoded);
    encoder_->Hand([this, made = std::shared_ptr<FIBITMAP>(band.bitmap.release(), BitmapDeleter()), size] {
      encodedAll_ = sink_->Take(made.get(), size);
    });
    return true;
  }

  // Whether the sink took every band handed to it so far.
  bool Encoded() {
    if (encoder_) encoder_->Wait();
    return encodedAll_;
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
      const StepInput onStrip{input.context, input.file, input.top + top, input.picture, input.prepared, input.inBands};
      return step.apply(std::move(strip), onStrip);
    });
  }

  const ConversionContext& context_;
  FileValues& file_;
  std::string& error_;
  PictureSink* sink_ = nullptr;
  const ChainWatch* watch_ = nullptr;
  bool whole_ = true;
  int turn_ = 0;
  std::array<PictureSize, kStepCount + 1> sizes_{};
  std::array<BandOrder, kStepCount + 1> order_{};
  std::array<std::unique_ptr<BandStage>, kStepCount> stages_;
  std::array<std::any, kStepCount> prepared_;
  std::array<bool, kStepCount> isPrepared_{};
  bool encodedAll_ = true;  // written by the encoding thread, read once it waits
  // Last: it goes first, once the band it encodes is done.
  std::optional<BackgroundThread> encoder_;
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

bool ChainGoesInBands(const Settings& settings, const JobSetup& setup, PictureSize size) {
  return std::ranges::none_of(kSteps, [&](const ChainStep& step) {
    return step.reach == Reach::Whole && step.on(settings, setup, size) && !(step.streams && step.streams(settings));
  });
}

int SourceQuarterTurn(const Settings& settings) {
  const bool quarter = Rotates(settings, {}, {}) && TurnsByQuarters(settings) && settings.imageRotation != 180;
  return quarter ? settings.imageRotation : 0;
}

bool RunChain(const ConversionContext& context, FileValues& file, PictureSource& source, PictureSink& sink,
              std::string& error, const ChainWatch& watch) {
  return ChainRun(context, file, error).Run(source, sink, watch);
}

}  // namespace quillmark
