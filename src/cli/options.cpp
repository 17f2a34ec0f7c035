#include "cli/options.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <variant>

#include "engine/ini.h"
#include "platform/text.h"

namespace quillmark {
namespace {

using S = Settings;
using V = ValueKind;
namespace kw = keywords;

constexpr OptionEntry Run(std::string_view shortName, std::string_view longName, ValueKind kind,
                          JobTarget job) {
  return {shortName, longName, {}, kind, job};
}

// An option that sets one setting, and may switch a step on with it.
OptionEntry Set(std::string_view name, ValueKind kind, FieldMember setting,
                int8_t S::* enable = nullptr, int8_t enableValue = 1) {
  return {{}, name, name, kind, JobTarget::None, setting, nullptr, 1, enable, enableValue};
}

OptionEntry Word(std::string_view name, FieldMember setting, const KeywordTable& table,
                 int8_t S::* enable = nullptr) {
  OptionEntry entry = Set(name, V::Keyword, setting, enable);
  entry.keywords = &table;
  return entry;
}

OptionEntry On(std::string_view name, int8_t S::* setting, int32_t value = 1,
               int8_t S::* enable = nullptr) {
  OptionEntry entry = Set(name, V::Switch, setting, enable);
  entry.switchValue = value;
  return entry;
}

OptionEntry Named(OptionEntry entry, std::string_view profileName) {
  entry.profileName = profileName;
  return entry;
}

const OptionEntry kOptions[] = {
    Run("-i", "--input", V::JobPath, JobTarget::Input),
    Run("-o", "--output", V::JobPath, JobTarget::Output),
    Run("-c", "--conversion", V::JobPath, JobTarget::Conversion),
    Run({}, "--profile", V::Text, JobTarget::Profile),
    Run("-d", "--debug", V::Switch, JobTarget::Debug),
    Run("-q", "--quiet", V::Switch, JobTarget::Quiet),
    Run("-p", "--pause", V::Switch, JobTarget::Pause),
    // Load options
    Word("--dds-load-as", &S::ddsLoadAs, kw::kDdsLoadMode),
    Word("--gif-frame-loading", &S::gifFrameLoading, kw::kFrameLoading),
    Word("--ico-frame-loading", &S::icoFrameLoading, kw::kFrameLoading),
    Word("--tiff-frame-loading", &S::tiffFrameLoading, kw::kFrameLoading),
    Word("--psd-color-mode", &S::psdColorMode, kw::kColorMode),
    Word("--raw-load-as", &S::rawLoadAs, kw::kRawLoadMode),
    Set("--raw-header-size", V::Integer, &S::rawHeaderSize),
    Set("--raw-width", V::Integer, &S::rawImageWidth),
    Set("--raw-height", V::Integer, &S::rawImageHeight),
    Word("--raw-tone-mapping", &S::rawToneMapping, kw::kToneMapping),
    // Save options
    Set("--bmp-bpp", V::Integer, &S::bmpBpp),
    Set("--dds-bpp", V::Integer, &S::ddsBpp),
    Set("--exr-bpp", V::Integer, &S::exrBpp),
    Set("--gif-bpp", V::Integer, &S::gifBpp),
    Set("--hdr-bpp", V::Integer, &S::hdrBpp),
    Set("--ico-bpp", V::Integer, &S::icoBpp),
    Set("--j2k-bpp", V::Integer, &S::j2kBpp),
    Set("--jng-bpp", V::Integer, &S::jngBpp),
    Set("--jp2-bpp", V::Integer, &S::jp2Bpp),
    Set("--jpg-bpp", V::Integer, &S::jpgBpp),
    Set("--jxr-bpp", V::Integer, &S::jxrBpp),
    Set("--pbm-bpp", V::Integer, &S::pbmBpp),
    Set("--pcx-bpp", V::Integer, &S::pcxBpp),
    Set("--pfm-bpp", V::Integer, &S::pfmBpp),
    Set("--pgm-bpp", V::Integer, &S::pgmBpp),
    Set("--png-bpp", V::Integer, &S::pngBpp),
    Set("--ppm-bpp", V::Integer, &S::ppmBpp),
    Set("--psd-bpp", V::Integer, &S::psdBpp),
    Set("--tga-bpp", V::Integer, &S::tgaBpp),
    Set("--tiff-bpp", V::Integer, &S::tiffBpp),
    Set("--wbmp-bpp", V::Integer, &S::wbmpBpp),
    Set("--webp-bpp", V::Integer, &S::webpBpp),
    Set("--xpm-bpp", V::Integer, &S::xpmBpp),
    Word("--bmp-compression", &S::bmpCompression, kw::kCompression),
    Word("--bmp-color-table", &S::bmpColorTable, kw::kColorTable),
    Word("--exr-compression", &S::exrCompression, kw::kCompression),
    Set("--jpg-quality", V::Integer, &S::jpgQuality),
    Word("--jpg-chroma", &S::jpgChroma, kw::kChromaSubsampling),
    Word("--jpg-save-as", &S::jpgSaveAs, kw::kJpegEncoding),
    Word("--png-compression", &S::pngCompression, kw::kCompression),
    On("--png-interlaced", &S::pngInterlaced),
    Word("--tga-compression", &S::tgaCompression, kw::kCompression),
    Word("--tiff-compression", &S::tiffCompression, kw::kCompression),
    Word("--tiff-color-mode", &S::tiffColorMode, kw::kColorMode),
    Set("--webp-quality", V::Integer, &S::webpQuality),
    // Transform and adjustment
    Word("--rotation-type", &S::imageRotationType, kw::kRotationType),
    Set("--rotation", V::Integer, &S::imageRotation, &S::doImageRotation),
    Set("--rotation-back-color", V::Text, &S::imageRotationBackColor),
    Set("--width", V::Integer, &S::imageWidth, &S::doImageResize),
    Word("--width-unit", &S::imageWidthUnit, kw::kSizeUnit),
    Set("--height", V::Integer, &S::imageHeight, &S::doImageResize),
    Word("--height-unit", &S::imageHeightUnit, kw::kSizeUnit),
    On("--keep-aspect-ratio", &S::keepAspectRatio),
    Word("--resize-type", &S::imageResizeType, kw::kResizeType),
    Word("--resize-algorithm", &S::imageResizeAlgorithm, kw::kResizeAlgorithm),
    On("--flip-horizontal", &S::doImageFlipHorizontal),
    On("--flip-vertical", &S::doImageFlipVertical),
    Set("--brightness", V::Integer, &S::imageBrightness, &S::doImageColorCorrection),
    Set("--contrast", V::Integer, &S::imageContrast, &S::doImageColorCorrection),
    Set("--gamma", V::Fraction, &S::imageGamma, &S::doImageColorCorrection),
    On("--invert", &S::imageInvert, 1, &S::doImageColorCorrection),
    On("--greyscale", &S::doImageGreyscale),
    Set("--threshold", V::Integer, &S::imageThreshold, &S::doImageThreshold),
    Word("--dither", &S::imageDitherAlgorithm, kw::kDitherAlgorithm, &S::doImageDither),
    // Frame
    Set("--fr-solid-left", V::Integer, &S::solidLeft, &S::doFrame),
    Set("--fr-solid-right", V::Integer, &S::solidRight, &S::doFrame),
    Set("--fr-solid-top", V::Integer, &S::solidTop, &S::doFrame),
    Set("--fr-solid-bottom", V::Integer, &S::solidBottom, &S::doFrame),
    Set("--fr-solid-left-color", V::Text, &S::solidLeftColor),
    Set("--fr-solid-right-color", V::Text, &S::solidRightColor),
    Set("--fr-solid-top-color", V::Text, &S::solidTopColor),
    Set("--fr-solid-bottom-color", V::Text, &S::solidBottomColor),
    // Profiles know the frame opacity under another name.
    Named(Set("--fr-solid-opacity", V::Integer, &S::solidOpacity), "--wm-solid-opacity"),
    // Watermark
    Set("--wm-text", V::Text, &S::text, &S::doWatermark, 1),
    Set("--wm-font", V::Text, &S::font),
    Set("--wm-font-size", V::Integer, &S::fontSize),
    Set("--wm-font-leading", V::Integer, &S::fontLeading),
    Set("--wm-font-color", V::Text, &S::fontColor),
    Word("--wm-font-style", &S::fontStyle, kw::kFontStyle),
    Word("--wm-font-effect", &S::fontEffect, kw::kFontEffect),
    On("--wm-text-antialiasing", &S::textAntialiasing),
    Word("--wm-text-alignment", &S::textAlignment, kw::kTextAlignment),
    Set("--wm-text-padding", V::Integer, &S::textPadding),
    Set("--wm-text-opacity", V::Integer, &S::textOpacity),
    Set("--wm-back-color", V::Text, &S::backColor),
    Set("--wm-back-opacity", V::Integer, &S::backOpacity),
    Word("--wm-text-boundary", &S::textBoundary, kw::kBoundary),
    Word("--wm-text-position", &S::textPosition, kw::kPosition),
    Set("--wm-text-x-offset", V::Integer, &S::textXOffset),
    Set("--wm-text-y-offset", V::Integer, &S::textYOffset),
    Set("--wm-text-rotation", V::Integer, &S::textRotation),
    Word("--wm-text-size", &S::textSize, kw::kSizeMode),
    Set("--wm-image", V::Text, &S::image, &S::doWatermark, 2),
    On("--wm-image-greyscale", &S::imageGreyscale),
    Set("--wm-image-opacity", V::Integer, &S::imageOpacity),
    Word("--wm-image-boundary", &S::imageBoundary, kw::kBoundary),
    Word("--wm-image-position", &S::imagePosition, kw::kPosition),
    Set("--wm-image-x-offset", V::Integer, &S::imageXOffset),
    Set("--wm-image-y-offset", V::Integer, &S::imageYOffset),
    Set("--wm-image-rotation", V::Integer, &S::watermarkImageRotation),
    Word("--wm-image-size", &S::imageSize, kw::kSizeMode),
    // Output naming
    Set("--filename-mask", V::Text, &S::filenameMask),
    Word("--file-timestamp", &S::fileTimestamp, kw::kTimestamp),
    Set("--file-timestamp-custom", V::Integer, &S::customTimestamp),
    On("--no-subfolders", &S::keepSubfolders, 0),
    // Conversion
    Set("--threads", V::Integer, &S::threads),
};

using Value = std::variant<int32_t, double, std::string>;

void Assign(Settings& settings, const FieldMember& member, const Value& value) {
  std::visit(
      [&](auto field, const auto& given) {
        auto& target = settings.*field;
        using Target = std::decay_t<decltype(target)>;
        using Given = std::decay_t<decltype(given)>;
        constexpr bool targetIsText = std::is_same_v<Target, std::string>;
        constexpr bool givenIsText = std::is_same_v<Given, std::string>;
        if constexpr (targetIsText && givenIsText) {
          target = given;
        } else if constexpr (!targetIsText && !givenIsText) {
          // A one-byte setting keeps the low 8 bits.
          target = static_cast<Target>(given);
        }
      },
      member, value);
}

double ReadFraction(std::string_view text) {
  const std::string trimmed(Trim(text, " \t"));
  return std::strtod(trimmed.c_str(), nullptr);
}

void ApplySetting(const OptionEntry& entry, std::string_view text, Settings& settings) {
  switch (entry.kind) {
    case ValueKind::Switch:
      Assign(settings, entry.setting, entry.switchValue);
      break;
    case ValueKind::Integer:
      Assign(settings, entry.setting, ReadOptionInteger(text));
      break;
    case ValueKind::Fraction:
      Assign(settings, entry.setting, ReadFraction(text));
      break;
    case ValueKind::Keyword:
      Assign(settings, entry.setting, int32_t{KeywordToValue(*entry.keywords, Trim(text))});
      break;
    case ValueKind::Text:
    case ValueKind::JobPath:
      Assign(settings, entry.setting, std::string(text));
      break;
  }
  if (entry.enable) settings.*entry.enable = entry.enableValue;
}

ParseResult ApplyJobOption(JobTarget target, const std::string& value, Settings& settings,
                           JobState& job, RunFlags& flags) {
  switch (target) {
    case JobTarget::Input:
      job.inputPath = value;
      break;
    case JobTarget::Output:
      job.setup.outputFolder = value;
      break;
    case JobTarget::Conversion:
      job.setup.conversion = value;
      break;
    case JobTarget::Profile:
      if (!LoadCliProfile(value, settings)) return {std::string(kInvalidProfile)};
      break;
    case JobTarget::Debug:
      job.runMode = "DEBUG";
      break;
    case JobTarget::Quiet:
      flags.quiet = true;
      break;
    case JobTarget::Pause:
      flags.pause = true;
      break;
    case JobTarget::None:
      break;
  }
  return {};
}

// The value of the option at `position`, or nothing when it is rejected.
std::optional<std::string> ReadValue(const OptionEntry& entry, bool shortForm,
                                     const Parameters& parameters, size_t position) {
  if (entry.kind == ValueKind::Switch) return std::string();
  if (entry.kind == ValueKind::JobPath) {
    std::string value = OptionValue(parameters, shortForm ? position + 1 : position);
    if (value.empty() || value.starts_with("-")) return std::nullopt;
    return value;
  }
  std::string value = OptionValue(parameters, position);
  if (value.empty() || value.starts_with("--")) return std::nullopt;
  return value;
}

}  // namespace

std::span<const OptionEntry> OptionTable() { return kOptions; }

const OptionEntry* FindOption(std::string_view name) {
  if (name.empty()) return nullptr;
  for (const OptionEntry& entry : kOptions) {
    if (name == ToUpper(entry.shortName) || name == ToUpper(entry.longName)) return &entry;
  }
  return nullptr;
}

int32_t ReadOptionInteger(std::string_view text) { return ReadInteger(text, " \t", true); }

ParseResult ApplyOption(const OptionEntry& entry, std::string_view name,
                        const Parameters& parameters, size_t position, Settings& settings,
                        JobState& job, RunFlags& flags) {
  const bool shortForm = !entry.shortName.empty() && name == ToUpper(entry.shortName);
  if (entry.job == JobTarget::Input) job.fromCommandLine = true;
  const std::optional<std::string> value = ReadValue(entry, shortForm, parameters, position);
  if (!value) return {std::string(kIncorrectParameters)};

  ParseResult result;
  if (entry.job != JobTarget::None) {
    result = ApplyJobOption(entry.job, *value, settings, job, flags);
  } else {
    ApplySetting(entry, *value, settings);
  }
  result.extraParameters = entry.kind == ValueKind::JobPath && shortForm ? 1 : 0;
  return result;
}

ParsedOptions ParseOptions(const Parameters& parameters, Settings& settings, JobState& job) {
  ParsedOptions parsed;
  const size_t count = std::min(parameters.size(), kAddressableParameters);
  for (size_t i = 0; i < count; ++i) {
    const std::string name = OptionName(parameters, i);
    const OptionEntry* entry = FindOption(name);
    if (!entry) continue;
    const ParseResult result = ApplyOption(*entry, name, parameters, i, settings, job, parsed.flags);
    if (!result.error.empty()) {
      parsed.error = result.error;
      break;
    }
    i += result.extraParameters;
  }
  return parsed;
}

bool LoadCliProfile(const std::string& path, Settings& settings) {
  if (path.empty()) return false;
  const std::optional<IniFile> file = IniFile::Open(path);
  if (!file) return false;
  const IniGroup* group = file->Group("CLI");
  if (!group) return true;
  for (const IniEntry& key : group->entries) {
    const std::string name = ToUpper(key.key);
    const auto entry = std::ranges::find_if(kOptions, [&](const OptionEntry& option) {
      return !option.profileName.empty() && ToUpper(option.profileName) == name;
    });
    if (entry == std::end(kOptions)) continue;
    // Profiles may quote the mask, which may hold spaces.
    const bool quoted = entry->setting == FieldMember(&S::filenameMask);
    ApplySetting(*entry, quoted ? Trim(key.value, "\"") : std::string_view(key.value), settings);
  }
  return true;
}

}  // namespace quillmark
