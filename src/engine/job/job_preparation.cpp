#include "engine/job/job_preparation.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/path_text.h"
#include "engine/job/naming.h"
#include "engine/formats/save_options.h"
#include "engine/chain/watermark.h"
#include "platform/paths.h"
#include "platform/resource_limits.h"
#include "platform/text.h"

namespace quillmark {
namespace {

using S = Settings;

// One line of the debug listing: its label and the field it shows (and a
// second one after it, such as the unit), and the check of the value that
// follows the line.
struct ListedValue {
  std::string_view label;
  FieldMember field;
  JobCheck check = JobCheck::Passed;
  std::optional<FieldMember> second = std::nullopt;
  std::string_view joiner = {};
};

using Lines = std::span<const ListedValue>;

// Load options by input format; none is listed for BMP.
const std::pair<std::string_view, std::vector<ListedValue>> kLoadOptions[] = {
    {"dds", {{"DDS Load As: ", &S::ddsLoadAs}}},
    {"gif", {{"GIF Frame Loading: ", &S::gifFrameLoading}}},
    {"ico", {{"ICO Frame Loading: ", &S::icoFrameLoading}}},
    {"psd", {{"PSD Color Mode: ", &S::psdColorMode}}},
    {"raw",
     {{"RAW Load As: ", &S::rawLoadAs},
      {"RAW Header Size: ", &S::rawHeaderSize},
      {"RAW Image Width: ", &S::rawImageWidth},
      {"RAW Image Height: ", &S::rawImageHeight},
      {"RAW Tone Mapping: ", &S::rawToneMapping}}},
    {"tiff", {{"TIFF Frame Loading: ", &S::tiffFrameLoading}}},
};

// Save options after the bit-depth line, by output format.
const std::pair<std::string_view, std::vector<ListedValue>> kSaveOptions[] = {
    {"bmp", {{"BMP Compression: ", &S::bmpCompression}, {"BMP Color Table: ", &S::bmpColorTable}}},
    {"exr", {{"EXR Compression: ", &S::exrCompression}}},
    {"jpg",
     {{"JPG Quality: ", &S::jpgQuality},
      {"JPG Chroma Subsampling: ", &S::jpgChroma},
      {"JPG Save As: ", &S::jpgSaveAs}}},
    {"png", {{"PNG Compression: ", &S::pngCompression}, {"PNG Interlaced: ", &S::pngInterlaced}}},
    {"tga", {{"TGA Compression: ", &S::tgaCompression}}},
    {"tiff", {{"TIFF Compression: ", &S::tiffCompression}, {"TIFF Color Mode: ", &S::tiffColorMode}}},
    {"webp", {{"WEBP Quality: ", &S::webpQuality}}},
};

// Save options the job checks after the format's lines and its bit depth.
struct FormatCheck {
  std::string_view format;
  FieldMember field;
  JobCheck check;
};
const FormatCheck kSaveChecks[] = {
    {"jpg", &S::jpgQuality, JobCheck::JpgQuality},
    {"webp", &S::webpQuality, JobCheck::WebpQuality},
};

const ListedValue kRotationLines[] = {
    {"Image Rotation Type: ", &S::imageRotationType},
    {"Image Rotation: ", &S::imageRotation},
    {"Image Rotation Back Color: ", &S::imageRotationBackColor},
};

const ListedValue kResizeLines[] = {
    {"Width: ", &S::imageWidth, JobCheck::Width, &S::imageWidthUnit, " "},
    {"Height: ", &S::imageHeight, JobCheck::Height, &S::imageHeightUnit, " "},
    {"Keep Aspect Ratio: ", &S::keepAspectRatio},
    {"Image Resize Type: ", &S::imageResizeType},
    {"Image Resize Algorithm: ", &S::imageResizeAlgorithm},
};

const ListedValue kFlipLines[] = {
    {"Flip Horizontal: ", &S::doImageFlipHorizontal},
    {"Flip Vertical: ", &S::doImageFlipVertical},
};

const ListedValue kColourCorrectionLines[] = {
    {"Brightness: ", &S::imageBrightness, JobCheck::Brightness},
    {"Contrast: ", &S::imageContrast, JobCheck::Contrast},
    {"Gamma: ", &S::imageGamma, JobCheck::Gamma},
    {"Invert: ", &S::imageInvert},
};

const ListedValue kFrameLines[] = {
    {"Frame left: ", &S::solidLeft},
    {"Frame right: ", &S::solidRight},
    {"Frame top: ", &S::solidTop},
    {"Frame bottom: ", &S::solidBottom},
    {"Frame left color: ", &S::solidLeftColor},
    {"Frame right color: ", &S::solidRightColor},
    {"Frame top color: ", &S::solidTopColor},
    {"Frame bottom color: ", &S::solidBottomColor},
    {"Frame opacity: ", &S::solidOpacity},
};

const ListedValue kTextWatermarkLines[] = {
    {"Watermark text: ", &S::text},
    {"Watermark font: ", &S::font},
    {"Watermark font size: ", &S::fontSize},
    {"Watermark font leading: ", &S::fontLeading},
    {"Watermark font color: ", &S::fontColor},
    {"Watermark font style: ", &S::fontStyle},
    {"Watermark font effect: ", &S::fontEffect},
    {"Watermark text antialiasing: ", &S::textAntialiasing},
    {"Watermark text alignment: ", &S::textAlignment},
    {"Watermark text padding: ", &S::textPadding},
    {"Watermark text opacity: ", &S::textOpacity},
    {"Watermark background color: ", &S::backColor},
    {"Watermark background opacity: ", &S::backOpacity},
    {"Watermark boundary: ", &S::textBoundary},
    {"Watermark position: ", &S::textPosition},
    {"Watermark offset (x/y): ", &S::textXOffset, JobCheck::Passed, &S::textYOffset, "/"},
    {"Watermark rotation: ", &S::textRotation},
    {"Watermark size/mode: ", &S::textSize},
};

const ListedValue kImageWatermarkLines[] = {
    {"Watermark image: ", &S::image},
    {"Watermark greyscale: ", &S::imageGreyscale},
    {"Watermark opacity: ", &S::imageOpacity},
    {"Watermark boundary: ", &S::imageBoundary},
    {"Watermark position: ", &S::imagePosition},
    {"Watermark offset (x/y): ", &S::imageXOffset, JobCheck::Passed, &S::imageYOffset, "/"},
    {"Watermark rotation: ", &S::watermarkImageRotation},
    {"Watermark size/mode: ", &S::imageSize},
};

template <typename Table>
Lines LinesFor(const Table& table, std::string_view format) {
  for (const auto& [name, lines] : table) {
    if (name == format) return lines;
  }
  return {};
}

// A value as the listing shows it: a choice by its word, a real with two
// decimals, anything else as the settings file writes it.
std::string ValueText(const Settings& settings, const FieldMember& member) {
  const FieldDescriptor& field = DescribedField(member);
  if (const auto* words = std::get_if<KeywordTable>(&field.values)) {
    return KeywordName(*words, static_cast<int>(FieldNumber(settings, member)), field.format);
  }
  if (const auto* real = std::get_if<float S::*>(&member)) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(settings.**real));
    return text;
  }
  return FieldText(settings, field);
}

// Whether a listed value passes its check. Sizes fail only at 0 (negative
// ones pass); other values must lie in their field's range.
bool Passes(const Settings& settings, const ListedValue& line) {
  if (line.check == JobCheck::Passed) return true;
  if (line.check == JobCheck::Width || line.check == JobCheck::Height) {
    return FieldNumber(settings, line.field) != 0;
  }
  return InRange(settings, DescribedField(line.field));
}

std::string First(const std::vector<std::string>& list) { return list.empty() ? std::string() : list.front(); }

bool IsListFile(const std::string& path) {
  const std::string extension = ToLower(PathExtension(path));
  return extension == "txt" || extension == "lst";
}

// Half the memory the process may take goes to the pictures being
// converted; the other half stays for the program itself, the converted
// files waiting for the disk and the page cache, which a cgroup's limit
// counts too.
uint64_t MemoryBudget() { return UsableMemory() / 2; }

class Preparation {
 public:
  Preparation(const Settings& settings, const FormatRegistry& registry, const Edition& edition,
              const JobRequest& request, const LineSink& debugLines)
      : settings_(settings), registry_(registry), edition_(edition), request_(request),
        debugLines_(debugLines) {}

  PreparedJob Run() {
    // The watermark picture is read within these limits too.
    const int32_t maxPixels = settings_.maxPixels;
    job_.setup.bmpLimits.maxRunLengthPixels = maxPixels > 0 ? static_cast<uint64_t>(maxPixels) : 0;
    const bool passed = request_.origin == JobOrigin::CommandLine ? CommandLineChecks() : WindowChecks();
    if (passed) SetUpConversion();
    return std::move(job_);
  }

 private:
  bool CommandLineChecks() {
    if (!CheckInput() || !CheckOutput() || !CheckConversion() || !CheckSaveOptions()) return false;
    if (settings_.doImageRotation) List(kRotationLines);
    if (settings_.doImageResize && !List(kResizeLines)) return false;
    List(kFlipLines);
    if (settings_.doImageColorCorrection && !List(kColourCorrectionLines)) return false;
    ListColourSteps();
    ListFrame();
    if (!CheckWatermark()) return false;
    ListNaming();
    return CheckSkipExisting();
  }

  bool WindowChecks() {
    if (request_.listedFiles == 0) return Fail(JobCheck::EmptyInputList);
    if (!CheckWindowOutput()) return false;
    if (settings_.doImageResize && !List(kResizeLines)) return false;
    if (!CheckWatermark()) return false;
    // The window offers only the edition's formats; this guards the rest.
    conversion_ = request_.conversion.empty() ? First(edition_.outputFormats) : request_.conversion;
    return IsOutputFormat(edition_, conversion_) || Fail(JobCheck::Conversion, conversion_);
  }

  bool Fail(JobCheck check, std::string subject = {}) {
    job_.failed = check;
    job_.subject = std::move(subject);
    return false;
  }

  void Emit(const std::string& line) const {
    if (request_.debug && debugLines_) debugLines_(line);
  }
  void Emit(std::string_view label, const FieldMember& field) const {
    Emit(std::string(label) + ValueText(settings_, field));
  }

  // Lists the lines, each followed by its check; false at the first that fails.
  bool List(Lines lines) {
    for (const ListedValue& line : lines) {
      std::string text = std::string(line.label) + ValueText(settings_, line.field);
      if (line.second) text += std::string(line.joiner) + ValueText(settings_, *line.second);
      Emit(text);
      if (!Passes(settings_, line)) return Fail(line.check);
    }
    return true;
  }

  // A folder of the command line, made absolute against the base folder
  // and ending in "/"; nothing when it begins with "..".
  std::optional<std::string> AbsoluteFolder(std::string folder, JobCheck outside) {
    if (folder.starts_with("..")) {
      Fail(outside, folder);
      return std::nullopt;
    }
    folder = NativeSeparators(std::move(folder));
    if (!IsAbsolutePath(folder)) {
      if (folder.starts_with(std::string{'.', PathSeparator()})) folder.erase(0, 2);
      folder = request_.baseFolder + folder;
    }
    return WithSeparator(std::move(folder));
  }

  // The output folder, made with the folders missing above it when nothing
  // stands at its name yet (a dry run only notes it); false when a file
  // stands there or it cannot be made.
  bool EnsureOutputFolder(const std::string& folder) {
    if (IsFolder(folder)) return true;
    const std::string name = folder.substr(0, folder.size() - 1);
    const bool made = !NameTaken(name) && (request_.dryRun || CreateFolders(name));
    if (!made) return Fail(JobCheck::OutputFolder, folder);
    job_.madeOutputFolder = folder;
    return true;
  }

  // A path with an extension names a file (a relative one counts from the
  // current folder); one without names a folder.
  bool CheckInput() {
    const std::string input = NativeSeparators(request_.input);
    Emit("Input: " + input);
    if (!PathExtension(input).empty()) {
      job_.input = {IsListFile(input) ? InputKind::ListFile : InputKind::File, input};
      return IsNonEmptyFile(input) || Fail(JobCheck::InputFile, input);
    }
    const std::optional<std::string> folder = AbsoluteFolder(input, JobCheck::InputFolderOutside);
    if (!folder) return false;
    if (!IsFolder(*folder)) return Fail(JobCheck::InputFolder, *folder);
    job_.input = {InputKind::Folder, *folder};
    return true;
  }

  bool CheckOutput() {
    std::string output = request_.outputFolder;
    if (output.empty()) {
      const bool folder = job_.input.kind == InputKind::Folder;
      output = folder ? job_.input.path : std::string(FolderPart(job_.input.path));
    }
    Emit("Output: " + output);
    const std::optional<std::string> folder = AbsoluteFolder(output, JobCheck::OutputFolderOutside);
    if (!folder || !EnsureOutputFolder(*folder)) return false;
    job_.setup.outputFolder = *folder;
    return true;
  }

  // The window's folder is used as it stands, with a "/" added when missing.
  bool CheckWindowOutput() {
    std::string& output = job_.setup.outputFolder;
    output = request_.outputFolder;
    if (output.empty()) return Fail(JobCheck::EmptyOutputFolder);
    output = WithSeparator(std::move(output));
    return EnsureOutputFolder(output);
  }

  bool CheckConversion() {
    conversion_ = request_.conversion.empty() ? First(edition_.outputFormats) : request_.conversion;
    Emit("Conversion: " + conversion_);
    if (!IsOutputFormat(edition_, conversion_)) return Fail(JobCheck::Conversion, conversion_);
    List(LinesFor(kLoadOptions, First(edition_.inputFormats)));
    return true;
  }

  // The "X BPP" setting of the conversion.
  int32_t BitDepthSetting() const {
    const FieldDescriptor* field = BitDepthField(conversion_);
    return field ? static_cast<int32_t>(FieldNumber(settings_, field->member)) : 0;
  }

  bool CheckSaveOptions() {
    Emit(ToUpper(conversion_) + " BPP: " + std::to_string(BitDepthSetting()));
    List(LinesFor(kSaveOptions, conversion_));
    if (!IsValidBitDepth(registry_, conversion_, BitDepthSetting())) {
      return Fail(JobCheck::BitDepth, conversion_);
    }
    for (const FormatCheck& check : kSaveChecks) {
      if (check.format == conversion_ && !InRange(settings_, DescribedField(check.field))) {
        return Fail(check.check);
      }
    }
    return true;
  }

  void ListColourSteps() const {
    Emit("Greyscale: ", &S::doImageGreyscale);
    if (settings_.doImageThreshold) Emit("Image Threshold: ", &S::imageThreshold);
    if (settings_.doImageDither) Emit("Image Dithering Algorithm: ", &S::imageDitherAlgorithm);
  }

  void ListFrame() {
    Emit("Frame: ", &S::doFrame);
    if (settings_.doFrame == FrameKind::Solid) List(kFrameLines);
  }

  bool CheckWatermark() {
    Emit("Watermark: ", &S::doWatermark);
    if (settings_.doWatermark == WatermarkKind::Text) {
      List(kTextWatermarkLines);
      job_.setup.watermarkFont = LoadWatermarkFont(settings_);
      if (!job_.setup.watermarkFont) return Fail(JobCheck::WatermarkFont, settings_.font);
      job_.setup.watermarkCache = std::make_shared<WatermarkCache>();
    } else if (settings_.doWatermark == WatermarkKind::Image) {
      List(kImageWatermarkLines);
      const bool window = request_.origin == JobOrigin::Window;
      if (window && settings_.image.empty()) return Fail(JobCheck::EmptyWatermarkImage);
      if (!IsNonEmptyFile(settings_.image)) return Fail(JobCheck::WatermarkImage, settings_.image);
      // Read once for the whole job: a picture that cannot be read fails
      // here, not file after file.
      Bitmap mark = PreparePictureMark(settings_, job_.setup.bmpLimits);
      if (!mark) return Fail(JobCheck::WatermarkImage, settings_.image);
      job_.setup.watermarkPicture = std::shared_ptr<FIBITMAP>(mark.release(), BitmapDeleter());
    }
    return true;
  }

  void ListNaming() const {
    Emit("Filename Mask: ", &S::filenameMask);
    Emit("File Timestamp: ", &S::fileTimestamp);
    if (settings_.fileTimestamp == TimestampKind::Custom) Emit("Custom Timestamp: ", &S::customTimestamp);
    Emit("Keep Subfolders: ", &S::keepSubfolders);
  }

  // Resuming a job needs outputs that come out the same in every run.
  bool CheckSkipExisting() {
    if (!request_.skipExisting) return true;
    const std::string varying = VaryingOutputs(settings_);
    return varying.empty() || Fail(JobCheck::SkipExisting, varying);
  }

  void SetUpConversion() {
    JobSetup& setup = job_.setup;
    const OutputFormat* format = registry_.outputFormats.Find(conversion_);
    if (!format) {
      Fail(JobCheck::Conversion, conversion_);
      return;
    }
    setup.conversion = conversion_;
    setup.formatNumber = format->formatNumber;
    setup.bitDepth = BitDepthSetting();
    setup.autoBitDepth = setup.bitDepth == 0;
    setup.save = SaveOptionsFor(settings_, conversion_);
    setup.skipExisting = request_.skipExisting;
    setup.dryRun = request_.dryRun;
    setup.memoryBudget = MemoryBudget();
    setup.writeBatch = std::clamp<size_t>(OpenFileLimit() / 4, 1, kWriteBatch);
    // The listing names each file, then says how it ended, one file after
    // the other.
    if (request_.debug) setup.writeBatch = 1;
  }

  const Settings& settings_;
  const FormatRegistry& registry_;
  const Edition& edition_;
  const JobRequest& request_;
  const LineSink& debugLines_;
  std::string conversion_;
  PreparedJob job_;
};

}  // namespace

PreparedJob PrepareJob(const Settings& settings, const FormatRegistry& registry,
                       const Edition& edition, const JobRequest& request, const LineSink& debugLines) {
  return Preparation(settings, registry, edition, request, debugLines).Run();
}

}  // namespace quillmark
