/*
 * Makes the before and after pictures of one file, with its output size, depth and name, by
 * running the conversion itself. PreviewConversion prepares a job of one file and plans the
 * picture, then either takes PreviewInBands or reads the source and calls ConvertToMemory. Both
 * ways fill the same PreviewResult and FileValues. The name is built last, from values the
 * conversion leaves in `file`.
 */
#include "engine/preview.h"

#include <filesystem>
#include <system_error>

#include "engine/banded_conversion.h"
#include "engine/bmp_reader.h"
#include "platform/path_text.h"
#include "engine/jpeg_decoder.h"
#include "engine/naming.h"
#include "engine/picture_plan.h"

namespace quillmark {
namespace {

// A picture the conversion takes in bands is previewed the same way: both
// sides are fitted as the rows come, the "after" side from the rows the
// encoder takes, and the JPEG's bytes are counted, not kept.
void PreviewInBands(const Settings& settings, const JobSetup& setup, const FormatRegistry& registry,
                    const PreviewRequest& request, FileValues& file, BmpFile input, PreviewResult& result) {
  const std::optional<BmpLayout> layout = input.Layout();
  BandFitter before(layout->size, request.largestSide);
  BandFitter after(layout->size, request.largestSide);
  BandWatch watch;
  // The watch functions and the counter refer to locals and to `result`, so they must not be
  // called after this function returns.
  watch.read = [&before](FIBITMAP* band, int64_t top) { return before.Add(band, top); };
  watch.finished = [&after](FIBITMAP* band, int64_t top) { return after.Add(band, top); };
  const auto count = [&result](std::string_view bytes) {
    result.outputBytes += bytes.size();
    return true;
  };
  result.converts = ConvertBands(settings, setup, registry, request.masks, file, std::move(input), count, watch,
                                 result.error, request.wanted);
  // The source side is kept even when the conversion fails; the "after" side is taken only on
  // success, as it may lack rows otherwise.
  result.source = before.Result();
  if (result.converts) result.after = after.Result();
}

}  // namespace

PreviewResult PreviewConversion(const Settings& settings, const FormatRegistry& registry, const Edition& edition,
                                const PreviewRequest& request) {
  PreviewResult result;
  std::error_code failed;
  result.sourceBytes = std::filesystem::file_size(request.inputFile, failed);
  // On failure file_size returns the largest value of its type, which would pass for a real size.
  if (failed) result.sourceBytes = 0;
  JobRequest job;
  job.origin = JobOrigin::Window;
  job.outputFolder =
      request.outputFolder.empty() ? std::string(FolderPart(request.inputFile)) : request.outputFolder;
  job.conversion = request.conversion;
  job.listedFiles = 1;
  const PreparedJob prepared = PrepareJob(settings, registry, edition, job);
  if (!prepared.Ready()) {
    result.failedCheck = prepared.failed;
    result.checkSubject = prepared.subject;
    return result;
  }
  const JobSetup& setup = prepared.setup;
  FileValues file;
  file.inputFile = request.inputFile;
  file.relativeFolder = request.relativeFolder;
  BmpFile input(request.inputFile);
  const PicturePlan plan = PlanPicture(settings, setup, input);
  if (plan.Refused()) {
    result.error = plan.refusal;
  } else if (request.largestSide > 0 && plan.bands) {
    PreviewInBands(settings, setup, registry, request, file, std::move(input), result);
  } else {
    result.source = Fitted(input.Read(setup.bmpLimits).bitmap, request.largestSide);
    // Opens the file again by its name and decodes it anew, apart from the read for the source
    // side.
    result.output = ConvertToMemory(settings, setup, registry, request.masks, file, result.error, request.wanted);
    result.converts = result.output.Valid();
    result.outputBytes = result.output.Size();
    if (result.converts) result.after = DecodeJpeg(result.output.Bytes(), request.largestSide);
  }
  if (!result.converts) return result;
  result.outputWidth = file.outputWidth;
  result.outputHeight = file.outputHeight;
  result.outputBitDepth = file.bitDepth;
  const std::optional<std::string> path = BuildOutputPath(settings, setup, file, request.masks);
  if (!path) {
    result.error = "the output's name would lead out of the output folder";
    return result;
  }
  // Cuts the folder off by length: with the folder "/out/", the path "/out/a/b.jpg" leaves
  // "a/b.jpg". The path has to begin with exactly that folder text.
  result.outputName = path->substr(setup.outputFolder.size());
  return result;
}

}  // namespace quillmark
