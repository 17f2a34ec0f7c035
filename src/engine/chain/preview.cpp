/*
 * Runs one file through a job's preparation, planning, conversion and naming, with the encoder's
 * output going to memory, and gathers what a window shows of it. PreviewConversion drives the
 * steps in that order and returns early, with the result filled so far, when one of them stops it.
 * Convert listens in through a ChainWatch: the rows read become the source picture, and the
 * finished rows or the encoded bytes become the picture after. The conversion, the result's sizes
 * and the naming share one FileValues, so their order matters.
 */
#include "engine/chain/preview.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "engine/formats/bmp_reader.h"
#include "engine/formats/jpeg_decoder.h"
#include "engine/chain/picture_plan.h"
#include "platform/path_text.h"

namespace quillmark {
namespace {

// The job a window would run for the file, or the check that stops it.
PreparedJob PreparePreview(const Settings& settings, const FormatRegistry& registry, const Edition& edition,
                           const PreviewRequest& request) {
  JobRequest job;
  job.origin = JobOrigin::Window;
  job.outputFolder =
      request.outputFolder.empty() ? std::string(FolderPart(request.inputFile)) : request.outputFolder;
  job.conversion = request.conversion;
  job.listedFiles = 1;
  return PrepareJob(settings, registry, edition, job);
}

// Converts the file as the plan says, filling both pictures of the
// result: a picture in bands fitted as its rows come, its bytes counted;
// a whole one copied as read, and its JPEG kept and decoded.
void Convert(const ConversionContext& context, const PreviewRequest& request, FileValues& file, BmpFile& input,
             const PicturePlan& plan, PreviewResult& result) {
  const PictureSize size = input.Layout().value_or(BmpLayout()).size;
  // Counting without keeping needs a side to fit to: with bands and a largestSide of 0 the source
  // still goes through a fitter, but the output is kept and decoded.
  const bool counted = plan.bands && request.largestSide > 0;
  std::optional<BandFitter> before, after;
  if (plan.bands) before.emplace(size, request.largestSide);
  if (counted) after.emplace(plan.output, request.largestSide);
  ChainWatch watch;
  watch.read = [&](FIBITMAP* band, int64_t top, int64_t left) {
    if (before) return before->Add(band, top, left);
    // A Bitmap frees what it wraps, and this pointer is the caller's, so the preview wraps a
    // clone.
    result.source = Fitted(Bitmap(FreeImage_Clone(band)), request.largestSide);
    return result.source != nullptr;
  };
  if (after) watch.finished = [&after](FIBITMAP* band, int64_t top) { return after->Add(band, top); };
  uint64_t count = 0;
  EncodedBytes bytes;
  const auto write = [&](std::string_view more) {
    count += more.size();
    // A counted output stops at the true here: its bytes go into the count and are dropped.
    return counted || Append(bytes, more);
  };
  result.converts = ConvertTo(context, file, input, plan, write, result.error, watch);
  // Taken before the check on converts, so that the source can be shown even when the conversion
  // failed.
  if (before) result.source = before->Result();
  if (!result.converts) return;
  result.output = counted ? EncodedPicture::Counted(count) : EncodedPicture::InMemory(std::move(bytes));
  result.outputBytes = result.output.Size();
  result.after = after ? after->Result() : DecodeJpeg(result.output.Bytes(), request.largestSide);
}

}  // namespace

PreviewResult PreviewConversion(const Settings& settings, const FormatRegistry& registry, const Edition& edition,
                                const PreviewRequest& request, const InputList& inputs) {
  PreviewResult result;
  std::error_code failed;
  result.sourceBytes = std::filesystem::file_size(request.inputFile, failed);
  // On failure file_size gives the largest uintmax_t, which would show as a huge file.
  if (failed) result.sourceBytes = 0;
  const PreparedJob prepared = PreparePreview(settings, registry, edition, request);
  if (!prepared.Ready()) {
    result.failedCheck = prepared.failed;
    result.checkSubject = prepared.subject;
    return result;
  }
  const ConversionContext context{settings, prepared.setup, registry, request.masks, request.wanted};
  FileValues file;
  file.inputFile = request.inputFile;
  file.relativeFolder = request.relativeFolder;
  BmpFile input = OpenInput(prepared.setup, file);
  const PicturePlan plan = PlanPicture(settings, prepared.setup, input);
  if (plan.Refused()) {
    result.error = plan.refusal;
    return result;
  }
  Convert(context, request, file, input, plan, result);
  if (!result.converts) return result;
  result.outputWidth = file.outputWidth;
  result.outputHeight = file.outputHeight;
  result.outputBitDepth = file.writtenBitDepth;
  // Without a name converts goes back to false, while the pictures and sizes stay in the result.
  const std::optional<std::string> path = NameOutput(context, inputs, file, result.error);
  result.converts = path.has_value();
  if (!path) return result;
  result.outputPath = *path;
  // Cuts as many characters as the output folder has, so the path has to begin with that same
  // text.
  result.outputName = path->substr(prepared.setup.outputFolder.size());
  return result;
}

}  // namespace quillmark
