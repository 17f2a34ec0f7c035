/*
 * Takes one picture through a fixed table of steps, either whole or a band of rows at a time.
 * RunChain builds a ChainRun, which reads each band from the source, sends it through the steps
 * whose condition holds and hands the result to the sink. The steps share the FileValues, and each
 * has a slot for what it prepares; both are filled during the first band and read by later steps
 * and bands, so the order of the table matters. A step that needs the whole picture rules out
 * bands, which ChainWorksOnRows tells beforehand and Run checks again.
 */
#include "engine/chain.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "engine/blending.h"
#include "engine/edit_steps.h"
#include "engine/frame.h"
#include "engine/naming.h"
#include "engine/watermark.h"

namespace quillmark {
namespace {

constexpr std::string_view kEdited = "the picture could not be edited";
constexpr std::string_view kDepthFailed = "the picture could not be converted to its bit depth";
constexpr std::string_view kUnwatched = "the picture could not be shown (no memory)";
constexpr std::string_view kNotEncoded = "the picture could not be encoded";

PictureSize SizeOf(FIBITMAP* picture) { return {FreeImage_GetWidth(picture), FreeImage_GetHeight(picture)}; }

bool Always(const Settings&, const JobSetup&, PictureSize) { return true; }

bool Rotates(const Settings& s, const JobSetup&, PictureSize) {
  // An angle outside 1 to 359 leaves the step off, so it does not force the picture to be taken
  // whole.
  return s.doImageRotation && s.imageRotation >= 1 && s.imageRotation <= 359;
}
// The one condition that depends on the size, which is why Edit passes the size as the rotation
// left it.
bool Resizes(const Settings& s, const JobSetup&, PictureSize size) { return ResizedSize(size, s).has_value(); }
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
// The exact opposite of DepthByRows: one of the two depth steps is on for a picture, so
// ToOutputDepth runs once on each band.
bool DepthOfWhole(const Settings& s, const JobSetup& setup, PictureSize size) { return !DepthByRows(s, setup, size); }

uint64_t MaxBytes(const StepInput& in) { return in.context.setup.bmpLimits.maxDecodedBytes; }

Bitmap Rotate(Bitmap band, const StepInput& in) {
  return ApplyRotation(std::move(band), in.context.settings, MaxBytes(in));
}

Bitmap Resize(Bitmap band, const StepInput& in) {
  const auto width = static_cast<int>(in.picture.width), height = static_cast<int>(in.picture.height);
  return ApplyResize(std::move(band), width, height, in.context.settings, MaxBytes(in));
}

// The frame's and the watermark's canvas and the size tokens' values: no
// later step changes the size.
bool FixOutputSize(FileValues& file, const StepInput& in, FIBITMAP*, std::any&) {
  // Rotation and resize stand earlier in the table, so this is the size after both. In bands
  // neither of them is on, and it is the size of the source.
  file.outputWidth = static_cast<int>(in.picture.width);
  file.outputHeight = static_cast<int>(in.picture.height);
  return true;
}

Bitmap Flip(Bitmap band, const StepInput& in) { return ApplyFlip(std::move(band), in.context.settings); }
// Flip turns only the rows within a band. The order of the bands has to be reversed too, and this
// tells Run to read them from the bottom.
bool TurnsUpsideDown(const Settings& s) { return s.doImageFlipVertical != 0; }

Bitmap AdjustColours(Bitmap band, const StepInput& in) {
  return ApplyColorAdjustment(std::move(band), in.context.settings);
}
Bitmap Grey(Bitmap band, const StepInput& in) { return ApplyGreyscale(std::move(band), in.context.settings); }
Bitmap Threshold(Bitmap band, const StepInput& in) { return ApplyThreshold(std::move(band), in.context.settings); }
Bitmap Dither(Bitmap band, const StepInput& in) { return ApplyDither(std::move(band), in.context.settings); }

Bitmap Frame(Bitmap band, const StepInput& in) {
  // The band's own height says nothing of its place in the frame, so its top row and the full
  // output size go along.
  return ApplyFrameToRows(std::move(band), static_cast<int>(in.top), in.file.outputWidth, in.file.outputHeight,
                          in.context.settings);
}

Bitmap ToColour(Bitmap band, const StepInput&) { return To24Bits(std::move(band)); }

// An automatic depth also holds what the edits made of the picture: a
// rotated palette picture or a coloured frame on a 1-bit picture is 24-bit
// by now and would otherwise come out grey.
bool SettleDepth(FileValues& file, const StepInput& in, FIBITMAP* band, std::any&) {
  const JobSetup& setup = in.context.setup;
  // Measured on the first band after the edits before this step. A 1-bit source with a 24-bit band
  // gives max(1, 24) = 24 to the automatic choice.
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
  // The token values are taken from the file here, so the output size and the bit depth must be
  // settled before this step.
  auto mark = std::make_shared<PlacedWatermark>(PlaceWatermark(
      file.outputWidth, file.outputHeight, settings, sources, TokenValuesFor(setup, file, in.context.masks)));
  if (mark->failed) return false;
  // Stored as exactly Mark, a pointer to const: the any_cast in BlendMark throws for any other
  // type, even a shared_ptr to a non-const PlacedWatermark.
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

// Applied from top to bottom. A step without an apply function only records values in the file,
// and its failure text is empty because its prepare function returns true in every case. A new
// step that looks beyond the rows of its band must be marked Reach::Whole, or it would be run on
// single bands.
constexpr ChainStep kSteps[] = {
    {"rotation", Rotates, Reach::Whole, "the picture could not be rotated", nullptr, Rotate},
    {"resize", Resizes, Reach::Whole, "the picture could not be resized", nullptr, Resize},
    {"output size", Always, Reach::Rows, {}, FixOutputSize},
    {"flip", Flips, Reach::Rows, kEdited, nullptr, Flip, TurnsUpsideDown},
    {"colour adjustment", AdjustsColours, Reach::Rows, kEdited, nullptr, AdjustColours},
    {"greyscale", Greys, Reach::Rows, kEdited, nullptr, Grey},
    {"threshold", Thresholds, Reach::Rows, kEdited, nullptr, Threshold},
    {"dither", Dithers, Reach::Whole, kEdited, nullptr, Dither},
    {"frame", Frames, Reach::Rows, "the frame could not be drawn", nullptr, Frame},
    // A watermark is blended into a 24-bit picture: bringing the picture
    // there first lets its %bpp% name the depth the file gets.
    {"colour for the watermark", Watermarks, Reach::Rows, kEdited, nullptr, ToColour},
    {"output depth", Always, Reach::Rows, {}, SettleDepth},
    {"watermark", Watermarks, Reach::Rows, "the watermark could not be drawn", PlaceMark, BlendMark},
    {"bit depth", DepthByRows, Reach::Rows, kDepthFailed, nullptr, ToOutputDepth},
    {"bit depth of the whole picture", DepthOfWhole, Reach::Whole, kDepthFailed, nullptr, ToOutputDepth},
};

constexpr size_t kStepCount = std::size(kSteps);

// One picture through the chain.
class ChainRun {
 public:
  ChainRun(const ConversionContext& context, FileValues& file, std::string& error)
      : context_(context), file_(file), error_(error) {}

  bool Run(PictureSource& source, PictureSink& sink, const ChainWatch& watch) {
    const PictureSize size = source.Size();
    // At least one row, since a step of 0 would keep the loop below from advancing.
    const int64_t rows = std::max<int64_t>(1, source.BandRows());
    whole_ = rows >= size.height;
    const Settings& settings = context_.settings;
    // Stops a picture that comes in bands when a step needs all of it; that step would otherwise
    // treat each band as a picture of its own.
    if (!whole_ && !ChainWorksOnRows(settings, context_.setup, size)) return Fail(kEdited);
    const bool upward = std::ranges::any_of(kSteps, [&](const ChainStep& step) {
      return step.upsideDown && step.on(settings, context_.setup, size) && step.upsideDown(settings);
    });
    for (int64_t done = 0; done < size.height; done += rows) {
      if (!context_.Continues()) return Fail(kAbandoned);
      const int64_t count = std::min(rows, size.height - done);
      // Upward, 10 rows in bands of 4 are read from source rows 6, 2 and 0, with 4, 4 and 2 rows,
      // while the output rows still run 0, 4, 8. A whole picture starts at 0 either way.
      const int64_t sourceTop = upward ? size.height - done - count : done;
      BmpReadResult read = source.Read(sourceTop, count);
      if (!read.bitmap) return Fail(read.error);
      if (watch.read && !watch.read(read.bitmap.get(), sourceTop)) return Fail(kUnwatched);
      // Taken before Edit, whose steps may change the depth; SettleDepth needs the depth as read.
      if (done == 0) file_.sourceBitDepth = static_cast<int>(FreeImage_GetBPP(read.bitmap.get()));
      const Bitmap band = Edit(std::move(read.bitmap), done, size);
      // Edit has already set the error.
      if (!band) return false;
      if (watch.finished && !watch.finished(band.get(), done)) return Fail(kUnwatched);
      // A whole picture may have been rotated or resized, so its size is measured again. A band
      // knows only its own rows, so the sink gets the size of the full picture.
      if (!sink.Take(band.get(), whole_ ? SizeOf(band.get()) : size)) return Fail(kNotEncoded);
    }
    // Reached only when every band was taken; the failures above return without finishing the
    // sink.
    return sink.Finish() || Fail(kNotEncoded);
  }

 private:
  // Returns false in every case, so that callers can set the error and leave in one statement.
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
      // Measured anew for each step, because a rotation or resize before it may have changed the
      // size.
      const PictureSize picture = whole_ ? SizeOf(band.get()) : size;
      if (!step.on(context_.settings, context_.setup, picture)) continue;
      if (!context_.Continues()) return Failed(kAbandoned);
      const StepInput input{context_, file_, top, picture, prepared_[i]};
      // Only the band at row 0 prepares, just before the same step is applied, so prepare sees the
      // band as the earlier steps left it. Later bands use what is in the slot.
      if (top == 0 && step.prepare && !step.prepare(file_, input, band.get(), prepared_[i])) {
        return Failed(step.failure);
      }
      if (!step.apply) continue;
      band = step.apply(std::move(band), input);
      if (!band) return Failed(step.failure);
    }
    return band;
  }

  Bitmap Failed(std::string_view why) {
    Fail(why);
    return nullptr;
  }

  const ConversionContext& context_;
  FileValues& file_;
  std::string& error_;
  bool whole_ = true;
  // One slot for each entry of kSteps, at the same index. They hold what was made for one file, so
  // each picture needs a ChainRun of its own.
  std::array<std::any, kStepCount> prepared_;
};

}  // namespace

std::span<const ChainStep> ChainSteps() { return kSteps; }

bool ChainWorksOnRows(const Settings& settings, const JobSetup& setup, PictureSize size) {
  // Each condition gets the source's size. That holds for the resize too: only a rotation could
  // change the size before it, and a rotation already makes the answer false.
  return std::ranges::none_of(
      kSteps, [&](const ChainStep& step) { return step.reach == Reach::Whole && step.on(settings, setup, size); });
}

bool RunChain(const ConversionContext& context, FileValues& file, PictureSource& source, PictureSink& sink,
              std::string& error, const ChainWatch& watch) {
  return ChainRun(context, file, error).Run(source, sink, watch);
}

}  // namespace quillmark
