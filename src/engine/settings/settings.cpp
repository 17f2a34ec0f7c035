/*
 * Describes the fields of the settings record in one table and reads, writes and checks them
 * through it. A row ties a section and key to a member pointer, a default text and the values
 * allowed; std::visit on the pointer picks the code for strings, reals or whole numbers. The
 * setters store without checking, and InRange judges afterwards what a field holds.
 * ApplyDefaultSettings sends the default texts through the same setters, then computes those that
 * depend on the clock, the desktop, the edition or the kind of run.
 */
#include "engine/settings/settings.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "build_constants.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace quillmark {
namespace {

using S = Settings;

// Shared by the Font Colors and Back Colors rows, so both lists start with the same nine colours.
constexpr std::string_view kColours = "000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF";
constexpr Persist kWindow = Persist::WindowPosition;
constexpr Persist kReadOnly = Persist::ReadOnly;
// For switches kept as numbers. The setters do not consult it: SetFieldNumber stores a 2 as
// readily as a 1, and InRange then reports it.
constexpr ValueRange kFlag{0, 1};
// Opacity 0 would hide a frame or watermark the user asked for.
constexpr ValueRange kOpacity{1, 255};
// Both ends are allowed, so 360 passes as well as 0.
constexpr ValueRange kAngle{0, 360};
constexpr ValueRange kScale{1, 200};

constexpr ValueRange Range(double min, double max) { return {min, max}; }
// Gives a row the span that InRange looks for with std::get_if. The words stay in the static
// arrays of setting_values.h, so the span remains valid for the whole run.
constexpr KeywordTable Words(KeywordTable words) { return words; }

// Fields whose default is computed by ApplyDefaultSettings have an empty
// default text here.
const FieldDescriptor kFields[] = {
    {"General", "CFG", &S::cfg, "19"},
    {"General", "Language", &S::language, "en"},
    {"General", "Update Range", &S::updateRange, "2", Range(0, 5)},
    {"General", "Update Date", &S::updateDate, ""},
    {"General", "Save Window Position", &S::saveWindowPosition, "1", kFlag},
    {"Window", "IsMaximized", &S::isMaximized, "0", kFlag, {}, kWindow},
    {"Window", "Width", &S::width, "510", {}, {}, kWindow},
    {"Window", "Height", &S::height, "330", {}, {}, kWindow},
    {"Window", "X", &S::x, "", {}, {}, kWindow},
    {"Window", "Y", &S::y, "", {}, {}, kWindow},
    {"Window", "Hide Passwords", &S::hidePasswords, "0", kFlag, {}, kReadOnly},
    {"Window", "Show Single Password", &S::showSinglePassword, "1", kFlag, {}, kReadOnly},
    {"Window", "Show Password List", &S::showPasswordList, "1", kFlag, {}, kReadOnly},
    {"Window", "Show Character Set", &S::showCharacterSet, "1", kFlag, {}, kReadOnly},
    {"Window", "Show Advanced Options", &S::showAdvancedOptions, "1", kFlag, {}, kReadOnly},
    {"Interface", "UI Theme", &S::uiTheme, "handdrawn"},
    {"Interface", "UI Size", &S::uiSize, "2", Range(0, 4)},
    {"Input", "Format", &S::inputFormat, ""},
    {"Input", "DDS Load As", &S::ddsLoadAs, "0", Words(words::kDdsLoadMode), "dds"},
    {"Input", "GIF Frame Loading", &S::gifFrameLoading, "0", Words(words::kFrameLoading), "gif"},
    {"Input", "ICO Frame Loading", &S::icoFrameLoading, "0", Words(words::kFrameLoading), "ico"},
    {"Input", "PSD Color Mode", &S::psdColorMode, "0", Words(words::kColorMode), "psd"},
    {"Input", "RAW Load As", &S::rawLoadAs, "0", Words(words::kRawLoadMode), "raw"},
    {"Input", "RAW Header Size", &S::rawHeaderSize, "0", {}, "raw"},
    {"Input", "RAW Image Width", &S::rawImageWidth, "0", {}, "raw"},
    {"Input", "RAW Image Height", &S::rawImageHeight, "0", {}, "raw"},
    {"Input", "RAW Tone Mapping", &S::rawToneMapping, "2", Words(words::kToneMapping), "raw"},
    {"Input", "TIFF Frame Loading", &S::tiffFrameLoading, "0", Words(words::kFrameLoading), "tiff"},
    {"Output", "Format", &S::outputFormat, ""},
    {"Output", "BMP BPP", &S::bmpBpp, "0", {}, "bmp"},
    {"Output", "BMP Compression", &S::bmpCompression, "0", Words(words::kCompression), "bmp"},
    {"Output", "BMP Color Table", &S::bmpColorTable, "0", Words(words::kColorTable), "bmp"},
    {"Output", "DDS BPP", &S::ddsBpp, "0", {}, "dds"},
    {"Output", "EXR BPP", &S::exrBpp, "0", {}, "exr"},
    {"Output", "EXR Compression", &S::exrCompression, "0", Words(words::kCompression), "exr"},
    {"Output", "GIF BPP", &S::gifBpp, "0", {}, "gif"},
    {"Output", "HDR BPP", &S::hdrBpp, "0", {}, "hdr"},
    {"Output", "ICO BPP", &S::icoBpp, "0", {}, "ico"},
    {"Output", "J2K BPP", &S::j2kBpp, "0", {}, "j2k"},
    {"Output", "JNG BPP", &S::jngBpp, "0", {}, "jng"},
    {"Output", "JP2 BPP", &S::jp2Bpp, "0", {}, "jp2"},
    {"Output", "JPG BPP", &S::jpgBpp, "0", {}, "jpg"},
    {"Output", "JPG Quality", &S::jpgQuality, "95", Range(1, 100), "jpg"},
    {"Output", "JPG Chroma", &S::jpgChroma, "0", Words(words::kChromaSubsampling), "jpg"},
    {"Output", "JPG Save As", &S::jpgSaveAs, "0", Words(words::kJpegEncoding), "jpg"},
    {"Output", "JXR BPP", &S::jxrBpp, "0", {}, "jxr"},
    {"Output", "PBM BPP", &S::pbmBpp, "0", {}, "pbm"},
    {"Output", "PCX BPP", &S::pcxBpp, "0", {}, "pcx"},
    {"Output", "PFM BPP", &S::pfmBpp, "0", {}, "pfm"},
    {"Output", "PGM BPP", &S::pgmBpp, "0", {}, "pgm"},
    {"Output", "PNG BPP", &S::pngBpp, "0", {}, "png"},
    {"Output", "PNG Compression", &S::pngCompression, "0", Words(words::kCompression), "png"},
    {"Output", "PNG Interlaced", &S::pngInterlaced, "0", kFlag, "png"},
    {"Output", "PPM BPP", &S::ppmBpp, "0", {}, "ppm"},
    {"Output", "PSD BPP", &S::psdBpp, "0", {}, "psd"},
    {"Output", "TGA BPP", &S::tgaBpp, "0", {}, "tga"},
    {"Output", "TGA Compression", &S::tgaCompression, "0", Words(words::kCompression), "tga"},
    {"Output", "TIFF BPP", &S::tiffBpp, "0", {}, "tiff"},
    {"Output", "TIFF Compression", &S::tiffCompression, "0", Words(words::kCompression), "tiff"},
    {"Output", "TIFF Color Mode", &S::tiffColorMode, "0", Words(words::kColorMode), "tiff"},
    {"Output", "WBMP BPP", &S::wbmpBpp, "0", {}, "wbmp"},
    {"Output", "WEBP BPP", &S::webpBpp, "0", {}, "webp"},
    {"Output", "WEBP Quality", &S::webpQuality, "100", Range(1, 100), "webp"},
    {"Output", "XPM BPP", &S::xpmBpp, "0", {}, "xpm"},
    {"Transform", "Do Image Rotation", &S::doImageRotation, "0", kFlag},
    {"Transform", "Image Rotation Type", &S::imageRotationType, "0", Words(words::kRotationKind)},
    {"Transform", "Image Rotation", &S::imageRotation, "0", kAngle},
    {"Transform", "Image Rotation Back Color", &S::imageRotationBackColor, "000000"},
    {"Transform", "Do Image Resize", &S::doImageResize, "0", kFlag},
    {"Transform", "Image Width", &S::imageWidth, "0"},
    {"Transform", "Image Width Unit", &S::imageWidthUnit, "0", Words(words::kSizeUnit)},
    {"Transform", "Image Height", &S::imageHeight, "0"},
    {"Transform", "Image Height Unit", &S::imageHeightUnit, "0", Words(words::kSizeUnit)},
    {"Transform", "Keep Aspect Ratio", &S::keepAspectRatio, "1", kFlag},
    {"Transform", "Image Resize Type", &S::imageResizeType, "0", Words(words::kResizeKind)},
    {"Transform", "Image Resize Algorithm", &S::imageResizeAlgorithm, "3", Words(words::kResizeFilter)},
    {"Transform", "Do Image Flip Horizontal", &S::doImageFlipHorizontal, "0", kFlag},
    {"Transform", "Do Image Flip Vertical", &S::doImageFlipVertical, "0", kFlag},
    {"Adjustment", "Do Image Color Correction", &S::doImageColorCorrection, "0", kFlag},
    {"Adjustment", "Image Brightness", &S::imageBrightness, "0", Range(-100, 100)},
    {"Adjustment", "Image Contrast", &S::imageContrast, "0", Range(-100, 100)},
    {"Adjustment", "Image Gamma", &S::imageGamma, "1.0", Range(0.01, 9.99)},
    {"Adjustment", "Image Invert", &S::imageInvert, "0", kFlag},
    {"Adjustment", "Do Image Greyscale", &S::doImageGreyscale, "0", kFlag},
    {"Adjustment", "Do Image Threshold", &S::doImageThreshold, "0", kFlag},
    {"Adjustment", "Image Threshold", &S::imageThreshold, "0", Range(0, 255)},
    {"Adjustment", "Do Image Dither", &S::doImageDither, "0", kFlag},
    {"Adjustment", "Image Dither Algorithm", &S::imageDitherAlgorithm, "0", Words(words::kDitherAlgorithm)},
    {"Frame", "Do Frame", &S::doFrame, "0", Words(words::kFrameKind)},
    {"Frame", "Solid Left", &S::solidLeft, "0"},
    {"Frame", "Solid Right", &S::solidRight, "0"},
    {"Frame", "Solid Top", &S::solidTop, "0"},
    {"Frame", "Solid Bottom", &S::solidBottom, "0"},
    {"Frame", "Solid Left Color", &S::solidLeftColor, "000000"},
    {"Frame", "Solid Right Color", &S::solidRightColor, "000000"},
    {"Frame", "Solid Top Color", &S::solidTopColor, "000000"},
    {"Frame", "Solid Bottom Color", &S::solidBottomColor, "000000"},
    {"Frame", "Solid Opacity", &S::solidOpacity, "255", kOpacity},
    {"Watermark", "Do Watermark", &S::doWatermark, "0", Words(words::kWatermarkKind)},
    {"Watermark", "Text", &S::text, build::kNotice},
    {"Watermark", "Fonts", &S::fonts, "Arial,Tahoma,Verdana"},
    {"Watermark", "Font", &S::font, "Arial"},
    {"Watermark", "Font Size", &S::fontSize, "14"},
    {"Watermark", "Font Leading", &S::fontLeading, "0"},
    {"Watermark", "Font Colors", &S::fontColors, kColours},
    {"Watermark", "Font Color", &S::fontColor, "FFFFFF"},
    {"Watermark", "Font Style", &S::fontStyle, "0", Words(words::kTextStyle)},
    {"Watermark", "Font Effect", &S::fontEffect, "0", Words(words::kTextEffect)},
    {"Watermark", "Text Antialiasing", &S::textAntialiasing, "0", kFlag},
    {"Watermark", "Text Alignment", &S::textAlignment, "0", Words(words::kTextAlignment)},
    {"Watermark", "Text Padding", &S::textPadding, "0"},
    {"Watermark", "Text Opacity", &S::textOpacity, "255", kOpacity},
    {"Watermark", "Back Colors", &S::backColors, kColours},
    {"Watermark", "Back Color", &S::backColor, "000000"},
    {"Watermark", "Back Opacity", &S::backOpacity, "1", kOpacity},
    {"Watermark", "Text Boundary", &S::textBoundary, "0", Words(words::kBoundary)},
    {"Watermark", "Text Position", &S::textPosition, "8", Words(words::kPosition)},
    {"Watermark", "Text X Offset", &S::textXOffset, "10"},
    {"Watermark", "Text Y Offset", &S::textYOffset, "10"},
    {"Watermark", "Text Rotation", &S::textRotation, "0", kAngle},
    {"Watermark", "Text Size", &S::textSize, "0", Words(words::kSizeMode)},
    {"Watermark", "Text Scale", &S::textScale, "10", kScale},
    {"Watermark", "Image", &S::image, ""},
    {"Watermark", "Image Greyscale", &S::imageGreyscale, "0", kFlag},
    {"Watermark", "Image Opacity", &S::imageOpacity, "255", kOpacity},
    {"Watermark", "Image Boundary", &S::imageBoundary, "0", Words(words::kBoundary)},
    {"Watermark", "Image Position", &S::imagePosition, "8", Words(words::kPosition)},
    {"Watermark", "Image X Offset", &S::imageXOffset, "10"},
    {"Watermark", "Image Y Offset", &S::imageYOffset, "10"},
    {"Watermark", "Image Rotation", &S::watermarkImageRotation, "0", kAngle},
    {"Watermark", "Image Size", &S::imageSize, "0", Words(words::kSizeMode)},
    {"Watermark", "Image Scale", &S::imageScale, "10", kScale},
    {"Advanced", "Filename Mask", &S::filenameMask, "%filename%.%ext%"},
    {"Advanced", "File Timestamp", &S::fileTimestamp, "0", Words(words::kTimestampKind)},
    {"Advanced", "Custom Timestamp", &S::customTimestamp, ""},
    {"Advanced", "Out Folders History", &S::outFoldersHistory, "1", Range(0, 1)},
    {"Advanced", "Out Folders Number", &S::outFoldersNumber, "5", Range(1, 50)},
    {"Advanced", "Keep Subfolders", &S::keepSubfolders, "1", kFlag},
    {"File", "TxtFields", &S::txtFields, "username,password,firstname,lastname,title,sex,notes", {},
     {}, kReadOnly},
    {"File", "CsvDelimiter", &S::csvDelimiter, ",", {}, {}, kReadOnly},
    {"File", "Recent Out Folders", &S::recentOutFolders, ""},
    {"File", "Recent Files", &S::recentFiles, ""},
    {"Privacy", "Clean Recent Files", &S::cleanRecentFiles, "0", kFlag},
    {"Folders", "Input Files", &S::inputFilesFolder, ""},
    {"Folders", "List Files", &S::listFilesFolder, ""},
    {"Folders", "Profiles", &S::profilesFolder, ""},
    {"Preview", "X", &S::previewX, "0", {}, {}, kWindow},
    {"Preview", "Y", &S::previewY, "0", {}, {}, kWindow},
    {"Preview", "Width", &S::previewWidth, "0", {}, {}, kWindow},
    {"Preview", "Height", &S::previewHeight, "0", {}, {}, kWindow},
    {"", "Threads", &S::threads, "0", Range(0, 1024), {}, Persist::Never},
    {"", "Max Pixels", &S::maxPixels, "268435456", Range(0, 2147483647), {}, Persist::Never},
};

// Writes six decimals, so 1.5 gives "1.500000" and anything finer is lost when the text is read
// back. NaN and the infinities get the spellings that ReadReal tests for; change them in both
// places or in neither.
std::string RealText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Infinity" : "-Infinity";
  // The longest float has a sign, 39 digits before the point, the point and six decimals: 47
  // characters and the closing null, which fit in 64.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6f", static_cast<double>(value));
  return buffer;
}

// True for integers and enumerations, false for float and std::string. FieldNumber uses it to
// decide which fields have a whole number to give.
template <typename Value>
constexpr bool IsNumber = std::is_integral_v<Value> || std::is_enum_v<Value>;

// An integer or a choice as a plain number (8-bit fields as signed ones).
template <typename Value>
int64_t AsNumber(Value value) {
  if constexpr (std::is_enum_v<Value>) {
    // Going through the underlying type keeps its sign: an int8_t choice that was given 200 holds
    // -56 and is reported as -56.
    return static_cast<int64_t>(static_cast<std::underlying_type_t<Value>>(value));
  } else {
    return static_cast<int64_t>(value);
  }
}

// The reverse of RealText. Text after the number is ignored, so "1.5x" gives 1.5, and text that
// starts with no number gives 0, as an empty one does.
float ReadReal(std::string_view text) {
  // Copied into a std::string because std::strtod needs a closing null, which a string_view does
  // not promise.
  const std::string trimmed(Trim(text, " \t\r\n\v\f"));
  if (EqualsIgnoreCase(trimmed, "+Infinity")) return std::numeric_limits<float>::infinity();
  if (EqualsIgnoreCase(trimmed, "-Infinity")) return -std::numeric_limits<float>::infinity();
  if (EqualsIgnoreCase(trimmed, "NaN")) return std::numeric_limits<float>::quiet_NaN();
  return static_cast<float>(std::strtod(trimmed.c_str(), nullptr));
}

}  // namespace

// The rows come in table order and live as long as the program, so callers may keep pointers to
// them.
std::span<const FieldDescriptor> SettingsFields() { return kFields; }

// Key and section are compared exactly, case included. With an empty section the first row with
// the key wins: "Format" alone finds the one in Input, and "X" the one in Window, so keys that
// occur in several sections need theirs named.
const FieldDescriptor* FindSettingsField(std::string_view key, std::string_view section) {
  for (const FieldDescriptor& field : kFields) {
    if (field.key == key && (section.empty() || field.section == section)) return &field;
  }
  return nullptr;
}

const FieldDescriptor* FindSettingsField(const FieldMember& member) {
  // Two members are equal only if the variants hold the same pointer type and the same member, so
  // fields of different types never match. This is a walk through the table, and a member without
  // a row ends it at std::end.
  const auto* field = std::ranges::find(kFields, member, &FieldDescriptor::member);
  return field == std::end(kFields) ? nullptr : field;
}

// For members known to have a row. The assert disappears when NDEBUG is defined and the null
// pointer would then be dereferenced, so a caller that is not sure must use FindSettingsField and
// test its result.
const FieldDescriptor& DescribedField(const FieldMember& member) {
  const FieldDescriptor* field = FindSettingsField(member);
  assert(field);
  return *field;
}

const FieldDescriptor* BitDepthField(std::string_view format) {
  for (const FieldDescriptor& field : kFields) {
    // The format alone is not enough, since "png" also marks PNG Compression and PNG Interlaced;
    // the ending of the key singles out PNG BPP. A new output format is found here only if its row
    // follows the same naming. "raw" gives null, as its rows belong to Input.
    if (field.format == format && field.section == "Output" && field.key.ends_with(" BPP")) return &field;
  }
  return nullptr;
}

// Sets the colour correction switch from the four values it governs. `before` must be a copy taken
// ahead of the edit: raising brightness from 0 to 20 turns the switch on, and setting it back to 0
// turns it off if the other three are neutral.
void DeriveColourCorrection(Settings& settings, const Settings& before) {
  // Gamma is compared by its bits because NaN is unequal even to itself: with a plain comparison
  // an untouched NaN would count as a change on each call.
  const bool changed = settings.imageBrightness != before.imageBrightness ||
                       settings.imageContrast != before.imageContrast ||
                       std::bit_cast<uint32_t>(settings.imageGamma) != std::bit_cast<uint32_t>(before.imageGamma) ||
                       settings.imageInvert != before.imageInvert;
  // Without a change the switch keeps its state, so one that was set on its own, with all values
  // neutral, is not undone here.
  if (!changed) return;
  // Neutral means 0 for brightness, contrast and invert but 1.0 for gamma, the same values as the
  // defaults in the table.
  settings.doImageColorCorrection = settings.imageBrightness != 0 || settings.imageContrast != 0 ||
                                    settings.imageGamma != 1.0f || settings.imageInvert != 0;
}

// Names the same blanks as ReadReal. The result has 32 bits, and the upper limit of Max Pixels,
// 2147483647, is the largest number it can return.
int32_t ReadDecimal(std::string_view text) { return ReadInteger(text, " \t\r\n\v\f", false); }

// Gives the text that SetFieldText reads back. A choice appears as its stored number, not as its
// word. Differs in profile.cpp compares settings by this text, so two reals that agree in all six
// decimals count as equal there.
std::string FieldText(const Settings& settings, const FieldDescriptor& field) {
  return std::visit(
      [&](auto member) -> std::string {
        const auto& value = settings.*member;
        using Value = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          return value;
        } else if constexpr (std::is_same_v<Value, float>) {
          return RealText(value);
        } else {
          return std::to_string(AsNumber(value));
        }
      },
      field.member);
}

// Reads the text according to the type of the field. Nothing is refused: a number that cannot be
// read or is out of range is stored as the readers return it, so call InRange afterwards where
// that matters.
void SetFieldText(Settings& settings, const FieldDescriptor& field, std::string_view text) {
  std::visit(
      [&](auto member) {
        using Value = std::decay_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<Value, std::string>) {
          // Strings are stored as they come, blanks included; only numbers and reals are trimmed.
          settings.*member = text;
        } else if constexpr (std::is_same_v<Value, float>) {
          settings.*member = ReadReal(text);
        } else {
          // The member pointer turns back into a FieldMember here and is visited a second time,
          // which keeps the narrowing to the field's width in SetFieldNumber alone.
          SetFieldNumber(settings, member, ReadDecimal(text));
        }
      },
      field.member);
}

int64_t FieldNumber(const Settings& settings, const FieldMember& member) {
  return std::visit(
      [&](auto field) -> int64_t {
        using Value = std::decay_t<decltype(settings.*field)>;
        if constexpr (IsNumber<Value>) {
          return AsNumber(settings.*field);
        } else {
          // Strings and reals have no whole number to give. A gamma of 1.5 reads as 0 here, so
          // reals must be compared through FieldText or the member itself.
          return 0;
        }
      },
      member);
}

// Stores a whole number in an integer, choice or real field and leaves a string field untouched,
// without telling the caller.
void SetFieldNumber(Settings& settings, const FieldMember& member, int64_t value) {
  std::visit(
      [&](auto field) {
        auto& target = settings.*field;
        using Value = std::decay_t<decltype(target)>;
        if constexpr (std::is_enum_v<Value>) {
          // The number is cut to the width of the choice before it is stored: 300 in an int8_t
          // choice becomes 44. InRange sees only the 44, so a caller that must refuse 300 has to
          // check it beforehand.
          target = static_cast<Value>(static_cast<std::underlying_type_t<Value>>(value));
        } else if constexpr (!std::is_same_v<Value, std::string>) {
          // Reached by integers and reals alike; a float takes the nearest value it can hold,
          // which above 16777216 may differ from the number given.
          target = static_cast<Value>(value);
        }
      },
      member);
}

// Changes float fields only; for a field of another type the call does nothing, where
// SetFieldNumber would store a number.
void SetFieldReal(Settings& settings, const FieldMember& member, double value) {
  if (const auto* field = std::get_if<float Settings::*>(&member)) {
    // Reads as settings.*(*field): std::get_if returns a pointer to the member pointer, which has
    // to be followed first.
    settings.**field = static_cast<float>(value);
  }
}

void SetFieldString(Settings& settings, const FieldMember& member, std::string value) {
  if (const auto* field = std::get_if<std::string Settings::*>(&member)) {
    // The string was taken by value, so it can be moved into the field without a second copy.
    settings.**field = std::move(value);
  }
}

// Judges the value now in the field, by its word table if it has one, else by its range. The table
// is tried first because a row holds one or the other.
bool InRange(const Settings& settings, const FieldDescriptor& field) {
  if (const auto* words = std::get_if<KeywordTable>(&field.values)) {
    // Asked without a format, so each number in the table passes whatever format the row belongs
    // to: the shared compression table admits 0 to 8. A number that has no word gives an empty
    // name and fails.
    return !KeywordName(*words, static_cast<int>(FieldNumber(settings, field.member))).empty();
  }
  const auto* range = std::get_if<ValueRange>(&field.values);
  // Rows with neither words nor a range, such as the bit depths and the sizes in pixels, accept
  // every value, negative ones included.
  if (!range) return true;
  if (const auto* real = std::get_if<float Settings::*>(&field.member)) {
    // Compared as the reals the field holds: 0.01 is the float nearest it.
    const float value = settings.**real;
    // As a double, the float for 0.01 is about 0.0099999998, below the limit of 0.01, and the
    // smallest gamma would fail. NaN fails both comparisons and is out of range.
    return value >= static_cast<float>(range->min) && value <= static_cast<float>(range->max);
  }
  // A double holds every 32-bit integer exactly, so limits such as 2147483647 are compared without
  // rounding.
  const auto value = static_cast<double>(FieldNumber(settings, field.member));
  return value >= range->min && value <= range->max;
}

void ApplyDefaultSettings(Settings& settings, bool commandLine, const Edition& edition,
                          DesktopSize desktop) {
  // This comes first because it overwrites each field in the table, and the lines below both
  // replace some of those values and read the width and height it has just set.
  for (const FieldDescriptor& field : kFields) SetFieldText(settings, field, field.defaultValue);
  // The one fixed default that depends on the kind of run: the command line starts with 0,
  // whatever the table says.
  settings.keepAspectRatio = commandLine ? 0 : 1;

  settings.updateDate = LocalNowSeconds();
  // Copied rather than read from the clock again, so both fields start from the same moment.
  settings.customTimestamp = settings.updateDate;
  // Centres the window: 1920 by 1080 with the default 510 by 330 gives x 705 and y 375. A desktop
  // that is not larger than the window, or whose size is 0, gives 100 instead of a negative or
  // zero position.
  settings.x = desktop.width > settings.width ? (desktop.width - settings.width) / 2 : 100;
  settings.y = desktop.height > settings.height ? (desktop.height - settings.height) / 2 : 100;
  // The first format of the edition's list is the default. The test for an empty list is needed
  // because front() has no defined result on one; the field then stays empty.
  settings.inputFormat = edition.inputFormats.empty() ? "" : edition.inputFormats.front();
  settings.outputFormat = edition.outputFormats.empty() ? "" : edition.outputFormats.front();
}

}  // namespace quillmark
