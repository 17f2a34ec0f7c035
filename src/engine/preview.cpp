#include "engine/preview.h"

#include <filesystem>
#include <system_error>

#include "engine/bmp_reader.h"
#include "engine/input_files.h"
#include "engine/jpeg_decoder.h"
#include "engine/naming.h"

namespace quillmark {
PreviewResult PreviewConversion(const Settings& settings, const FormatRegistry& registry, const Edition& edition,
                                const PreviewRequest& request) {
  PreviewResult result;
  std::error_code failed;
  result.sourceBytes = std::filesystem::file_size(request.inputFile, failed);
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
  result.source = Fitted(ReadBmpFile(request.inputFile, setup.bmpLimits).bitmap, request.largestSide);
  FileValues file;
  file.inputFile = request.inputFile;
  file.relativeFolder = request.relativeFolder;
  result.output = ConvertToMemory(settings, setup, registry, request.masks, file, result.error);
  if (!result.output.Valid()) return result;
  result.after = DecodeJpeg(result.output.Bytes(), request.largestSide);
  result.outputWidth = file.outputWidth;
  result.outputHeight = file.outputHeight;
  result.outputBitDepth = file.bitDepth;
  const std::optional<std::string> path = BuildOutputPath(settings, setup, file, request.masks);
  if (!path) {
    result.error = "the output's name would lead out of the output folder";
    return result;
  }
  result.outputName = path->substr(setup.outputFolder.size());
  return result;
}

}  // namespace quillmark
