#include "cli/run.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "cli/keywords.h"
#include "engine/input_files.h"
#include "engine/job_runner.h"
#include "engine/overlay.h"
#include "engine/pipeline.h"
#include "engine/product.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

namespace kw = keywords;
using S = Settings;

// One debug line: its label and how the value is written.
struct DebugLine {
  std::string_view label;
  std::function<std::string(const Settings&)> value;
};

template <typename Field>
auto Number(Field S::* field) {
  return [field](const Settings& s) { return std::to_string(s.*field); };
}
auto Text(std::string S::* field) {
  return [field](const Settings& s) { return s.*field; };
}
auto Offset(int32_t S::* x, int32_t S::* y) {
  return [x, y](const Settings& s) { return std::to_string(s.*x) + "/" + std::to_string(s.*y); };
}
template <typename Field>
auto Word(Field S::* field, const KeywordTable& table, std::string_view format = {}) {
  return [field, &table, format](const Settings& s) { return KeywordName(table, s.*field, format); };
}

// Load options by input format; none is printed for BMP.
const std::pair<std::string_view, std::vector<DebugLine>> kLoadOptions[] = {
    {"dds", {{"DDS Load As: ", Word(&S::ddsLoadAs, kw::kDdsLoadMode)}}},
    {"gif", {{"GIF Frame Loading: ", Word(&S::gifFrameLoading, kw::kFrameLoading)}}},
    {"ico", {{"ICO Frame Loading: ", Word(&S::icoFrameLoading, kw::kFrameLoading)}}},
    {"psd", {{"PSD Color Mode: ", Word(&S::psdColorMode, kw::kColorMode)}}},
    {"raw",
     {{"RAW Load As: ", Word(&S::rawLoadAs, kw::kRawLoadMode)},
      {"RAW Header Size: ", Number(&S::rawHeaderSize)},
      {"RAW Image Width: ", Number(&S::rawImageWidth)},
      {"RAW Image Height: ", Number(&S::rawImageHeight)},
      {"RAW Tone Mapping: ", Word(&S::rawToneMapping, kw::kToneMapping)}}},
    {"tiff", {{"TIFF Frame Loading: ", Word(&S::tiffFrameLoading, kw::kFrameLoading)}}},
};

// Save options after the bit-depth line, by output format.
const std::pair<std::string_view, std::vector<DebugLine>> kSaveOptions[] = {
    {"bmp",
     {{"BMP Compression: ", Word(&S::bmpCompression, kw::kCompression, "bmp")},
      {"BMP Color Table: ", Word(&S::bmpColorTable, kw::kColorTable)}}},
    {"exr", {{"EXR Compression: ", Word(&S::exrCompression, kw::kCompression, "exr")}}},
    {"jpg",
     {{"JPG Quality: ", Number(&S::jpgQuality)},
      {"JPG Chroma Subsampling: ", Word(&S::jpgChroma, kw::kChromaSubsampling)},
      {"JPG Save As: ", Word(&S::jpgSaveAs, kw::kJpegEncoding)}}},
    {"png",
     {{"PNG Compression: ", Word(&S::pngCompression, kw::kCompression, "png")},
      {"PNG Interlaced: ", Number(&S::pngInterlaced)}}},
    {"tga", {{"TGA Compression: ", Word(&S::tgaCompression, kw::kCompression, "tga")}}},
    {"tiff",
     {{"TIFF Compression: ", Word(&S::tiffCompression, kw::kCompression, "tiff")},
      {"TIFF Color Mode: ", Word(&S::tiffColorMode, kw::kColorMode)}}},
    {"webp", {{"WEBP Quality: ", Number(&S::webpQuality)}}},
};

const std::vector<DebugLine> kRotationLines = {
    {"Image Rotation Type: ", Word(&S::imageRotationType, kw::kRotationType)},
    {"Image Rotation: ", Number(&S::imageRotation)},
    {"Image Rotation Back Color: ", Text(&S::imageRotationBackColor)},
};

const std::vector<DebugLine> kResizeLines = {
    {"Keep Aspect Ratio: ", Number(&S::keepAspectRatio)},
    {"Image Resize Type: ", Word(&S::imageResizeType, kw::kResizeType)},
    {"Image Resize Algorithm: ", Word(&S::imageResizeAlgorithm, kw::kResizeAlgorithm)},
};

const std::vector<DebugLine> kFrameLines = {
    {"Frame left: ", Number(&S::solidLeft)},
    {"Frame right: ", Number(&S::solidRight)},
    {"Frame top: ", Number(&S::solidTop)},
    {"Frame bottom: ", Number(&S::solidBottom)},
    {"Frame left color: ", Text(&S::solidLeftColor)},
    {"Frame right color: ", Text(&S::solidRightColor)},
    {"Frame top color: ", Text(&S::solidTopColor)},
    {"Frame bottom color: ", Text(&S::solidBottomColor)},
    {"Frame opacity: ", Number(&S::solidOpacity)},
};

const std::vector<DebugLine> kTextWatermarkLines = {
    {"Watermark text: ", Text(&S::text)},
    {"Watermark font: ", Text(&S::font)},
    {"Watermark font size: ", Number(&S::fontSize)},
    {"Watermark font leading: ", Number(&S::fontLeading)},
    {"Watermark font color: ", Text(&S::fontColor)},
    {"Watermark font style: ", Word(&S::fontStyle, kw::kFontStyle)},
    {"Watermark font effect: ", Word(&S::fontEffect, kw::kFontEffect)},
    {"Watermark text antialiasing: ", Number(&S::textAntialiasing)},
    {"Watermark text alignment: ", Word(&S::textAlignment, kw::kTextAlignment)},
    {"Watermark text padding: ", Number(&S::textPadding)},
    {"Watermark text opacity: ", Number(&S::textOpacity)},
    {"Watermark background color: ", Text(&S::backColor)},
    {"Watermark background opacity: ", Number(&S::backOpacity)},
    {"Watermark boundary: ", Word(&S::textBoundary, kw::kBoundary)},
    {"Watermark position: ", Word(&S::textPosition, kw::kPosition)},
    {"Watermark offset (x/y): ", Offset(&S::textXOffset, &S::textYOffset)},
    {"Watermark rotation: ", Number(&S::textRotation)},
    {"Watermark size/mode: ", Word(&S::textSize, kw::kSizeMode)},
};

const std::vector<DebugLine> kImageWatermarkLines = {
    {"Watermark image: ", Text(&S::image)},
    {"Watermark greyscale: ", Number(&S::imageGreyscale)},
    {"Watermark opacity: ", Number(&S::imageOpacity)},
    {"Watermark boundary: ", Word(&S::imageBoundary, kw::kBoundary)},
    {"Watermark position: ", Word(&S::imagePosition, kw::kPosition)},
    {"Watermark offset (x/y): ", Offset(&S::imageXOffset, &S::imageYOffset)},
    {"Watermark rotation: ", Number(&S::watermarkImageRotation)},
    {"Watermark size/mode: ", Word(&S::imageSize, kw::kSizeMode)},
};

template <typename Table>
const std::vector<DebugLine>* LinesFor(const Table& table, std::string_view format) {
  for (const auto& [name, lines] : table) {
    if (name == format) return &lines;
  }
  return nullptr;
}

// The run of one command-line job; every method that checks returns false
// after printing its error line.
class CommandLineRun {
 public:
  CommandLineRun(const Settings& settings, JobState& job, const FormatRegistry& registry,
                 const Edition& edition, const TextCatalogue& catalogue, bool quiet)
      : settings_(settings), job_(job), registry_(registry), edition_(edition),
        catalogue_(catalogue), quiet_(quiet), debug_(job.runMode == "DEBUG") {}

  void Run() {
    Status("General", "Preparing");
    if (!CheckInput() || !CheckOutput() || !CheckConversion() || !CheckSaveOptions()) return;
    ListRotation();
    if (!CheckResize()) return;
    ListFlips();
    if (!CheckColourCorrection()) return;
    ListColourSteps();
    if (!CheckWatermark()) return;
    ListNaming();
    PrepareConversion();
    const int added = Import();
    Status("Msg", "Import complete", std::to_string(added));
    if (added == 0) {
      PrintLine(Catalogue("Msg", "Conversion is not complete"));
      PrintLine(Catalogue("Msg", "Empty input files"));
      return;
    }
    Status("General", "Converting");
    const int converted = Convert();
    if (converted == 0) {
      PrintLine(Catalogue("Msg", "Conversion is not complete"));
      return;
    }
    Status("Msg", "Conversion complete");
    Status("Msg", "Files converted", std::to_string(converted), std::to_string(added));
  }

 private:
  std::string Catalogue(std::string_view group, std::string_view key) const {
    return LookupText(catalogue_, group, key);
  }
  void Status(std::string_view group, std::string_view key, const std::string& s1 = {},
              const std::string& s2 = {}) const {
    if (!quiet_) PrintLine(FillPlaceholders(Catalogue(group, key), s1, s2));
  }
  void Debug(std::string_view label, const std::string& value) const {
    if (debug_) PrintLine(std::string(label) + value);
  }
  void Debug(const std::vector<DebugLine>& lines) const {
    for (const DebugLine& line : lines) Debug(line.label, line.value(settings_));
  }
  static bool Fail(std::string_view error) {
    PrintLine("Error: " + std::string(error));
    return false;
  }

  // A folder of the command line, made absolute against the program folder
  // and ending in "/"; nothing when it does not name an existing folder.
  std::optional<std::string> ResolveFolder(std::string folder, std::string_view what) const {
    if (folder.starts_with("..")) {
      Fail("Incorrect " + std::string(what) + " folder");
      return std::nullopt;
    }
    if (!folder.starts_with("/")) {
      if (folder.starts_with("./")) folder.erase(0, 2);
      folder = job_.programFolder + folder;
    }
    if (!folder.ends_with("/")) folder += '/';
    if (!IsFolder(folder)) {
      Fail("Invalid " + std::string(what) + " folder");
      return std::nullopt;
    }
    return folder;
  }

  bool CheckInput() {
    Debug("Input: ", job_.inputPath);
    if (!PathExtension(job_.inputPath).empty()) {
      job_.inputFile = job_.inputPath;
      job_.inputPath.clear();
      return IsNonEmptyFile(job_.inputFile) || Fail("Invalid input file");
    }
    const std::optional<std::string> folder = ResolveFolder(job_.inputPath, "input");
    if (folder) job_.inputPath = *folder;
    return folder.has_value();
  }

  bool CheckOutput() {
    std::string& output = job_.setup.outputFolder;
    if (output.empty()) output = job_.inputFile.empty() ? job_.inputPath : std::string(FolderPart(job_.inputFile));
    Debug("Output: ", output);
    const std::optional<std::string> folder = ResolveFolder(output, "output");
    if (folder) output = *folder;
    return folder.has_value();
  }

  bool CheckConversion() {
    if (job_.setup.commandLineInputFormat.empty()) {
      job_.setup.commandLineInputFormat = edition_.inputFormats.front();
    }
    if (job_.setup.conversion.empty()) job_.setup.conversion = edition_.outputFormats.front();
    Debug("Conversion: ", job_.setup.conversion);
    if (!IsOutputFormat(edition_, job_.setup.conversion)) return Fail("Invalid conversion type");
    if (const auto* lines = LinesFor(kLoadOptions, job_.setup.commandLineInputFormat)) Debug(*lines);
    return true;
  }

  // The "X BPP" setting of the conversion; every bit-depth field is 32-bit.
  int32_t BitDepthSetting() const {
    const FieldDescriptor* field = FindSettingsField(ToUpper(job_.setup.conversion) + " BPP");
    return field ? settings_.*std::get<int32_t Settings::*>(field->member) : 0;
  }

  bool CheckSaveOptions() {
    const std::string& conversion = job_.setup.conversion;
    Debug(ToUpper(conversion) + " BPP: ", std::to_string(BitDepthSetting()));
    if (const auto* lines = LinesFor(kSaveOptions, conversion)) Debug(*lines);
    if (!IsValidBitDepth(registry_, conversion, BitDepthSetting())) {
      return Fail("Invalid " + conversion + "-bpp value");
    }
    const auto outside = [](int value) { return value < 1 || value > 100; };
    if (conversion == "jpg" && outside(settings_.jpgQuality)) return Fail("Invalid jpg-quality value");
    if (conversion == "webp" && outside(settings_.webpQuality)) return Fail("Invalid webp-quality value");
    return true;
  }

  void ListRotation() const {
    if (settings_.doImageRotation) Debug(kRotationLines);
  }

  void ListFlips() const {
    Debug("Flip Horizontal: ", std::to_string(settings_.doImageFlipHorizontal));
    Debug("Flip Vertical: ", std::to_string(settings_.doImageFlipVertical));
  }

  std::string SizeLine(int32_t value, int8_t unit) const {
    return std::to_string(value) + " " + KeywordName(kw::kSizeUnit, unit);
  }

  bool CheckResize() const {
    if (!settings_.doImageResize) return true;
    Debug("Width: ", SizeLine(settings_.imageWidth, settings_.imageWidthUnit));
    if (settings_.imageWidth == 0) return Fail("Invalid width value");
    Debug("Height: ", SizeLine(settings_.imageHeight, settings_.imageHeightUnit));
    if (settings_.imageHeight == 0) return Fail("Invalid height value");
    Debug(kResizeLines);
    return true;
  }

  bool CheckColourCorrection() const {
    if (!settings_.doImageColorCorrection) return true;
    const auto outside = [](int value) { return value < -100 || value > 100; };
    Debug("Brightness: ", std::to_string(settings_.imageBrightness));
    if (outside(settings_.imageBrightness)) return Fail("Invalid brightness value");
    Debug("Contrast: ", std::to_string(settings_.imageContrast));
    if (outside(settings_.imageContrast)) return Fail("Invalid contrast value");
    char gamma[64];
    std::snprintf(gamma, sizeof gamma, "%.2f", static_cast<double>(settings_.imageGamma));
    Debug("Gamma: ", gamma);
    if (!(settings_.imageGamma >= 0.01f && settings_.imageGamma <= 9.99f)) {
      return Fail("Invalid gamma value");
    }
    Debug("Invert: ", std::to_string(settings_.imageInvert));
    return true;
  }

  void ListColourSteps() const {
    Debug("Greyscale: ", std::to_string(settings_.doImageGreyscale));
    if (settings_.doImageThreshold) Debug("Image Threshold: ", std::to_string(settings_.imageThreshold));
    if (settings_.doImageDither) {
      Debug("Image Dithering Algorithm: ", KeywordName(kw::kDitherAlgorithm, settings_.imageDitherAlgorithm));
    }
    Debug("Frame: ", KeywordName(kw::kFrameType, settings_.doFrame));
    if (settings_.doFrame == 1) Debug(kFrameLines);
  }

  bool CheckWatermark() {
    Debug("Watermark: ", KeywordName(kw::kWatermarkType, settings_.doWatermark));
    if (settings_.doWatermark == 1) {
      Debug(kTextWatermarkLines);
      job_.setup.watermarkFont = LoadWatermarkFont(settings_);
      if (!job_.setup.watermarkFont) return Fail("Invalid watermark font");
    } else if (settings_.doWatermark == 2) {
      Debug(kImageWatermarkLines);
      if (!IsNonEmptyFile(settings_.image)) return Fail("Invalid watermark image");
    }
    return true;
  }

  void ListNaming() const {
    Debug("Filename Mask: ", settings_.filenameMask);
    Debug("File Timestamp: ", KeywordName(kw::kTimestamp, settings_.fileTimestamp));
    if (settings_.fileTimestamp == 2) Debug("Custom Timestamp: ", std::to_string(settings_.customTimestamp));
    Debug("Keep Subfolders: ", std::to_string(settings_.keepSubfolders));
  }

  void PrepareConversion() {
    JobSetup& setup = job_.setup;
    setup.formatNumber = registry_.outputFormats.Find(setup.conversion)->formatNumber;
    setup.bitDepth = BitDepthSetting();
    setup.saveFlags = SaveFlagsFor(settings_, setup.conversion);
    setup.autoBitDepth = setup.bitDepth == 0;
  }

  // Runs one worker on its own thread and waits for it.
  template <typename Body>
  int RunWorker(Body body) {
    progress_.Reset();
    std::thread worker(body);
    worker.join();
    const std::lock_guard guard(progress_.lock);
    return progress_.converted;
  }

  int Import() {
    Status("General", "Importing");
    if (job_.inputFile.empty()) {
      return RunWorker([this] { ScanFolderWorker(job_, progress_); });
    }
    const std::string extension = ToLower(PathExtension(job_.inputFile));
    if (extension == "txt" || extension == "lst") {
      return RunWorker([this] { ImportListWorker(job_, progress_); });
    }
    return AddInputFile(job_, job_.inputFile) ? 1 : 0;
  }

  int Convert() {
    return RunWorker([this] { RunConversionJob(settings_, job_, registry_, progress_); });
  }

  const Settings& settings_;
  JobState& job_;
  const FormatRegistry& registry_;
  const Edition& edition_;
  const TextCatalogue& catalogue_;
  const bool quiet_;
  const bool debug_;
  ConversionProgress progress_;
};

}  // namespace

void RunCommandLineJob(const Settings& settings, JobState& job, const FormatRegistry& registry,
                       const Edition& edition, const TextCatalogue& catalogue, bool quiet) {
  CommandLineRun(settings, job, registry, edition, catalogue, quiet).Run();
  job.setup.watermarkFont.reset();
}

}  // namespace quillmark
