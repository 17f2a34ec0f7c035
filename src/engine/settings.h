#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/edition.h"

// The settings record: everything about a conversion that a user can
// change. One field per settings-file key, named after the key.
namespace quillmark {

struct Settings {
  // [General]
  int32_t cfg = 0;
  std::string language;
  int32_t updateRange = 0;
  int32_t updateDate = 0;
  int8_t saveWindowPosition = 0;
  // [Window]
  int8_t isMaximized = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  int8_t hidePasswords = 0;
  int8_t showSinglePassword = 0;
  int8_t showPasswordList = 0;
  int8_t showCharacterSet = 0;
  int8_t showAdvancedOptions = 0;
  // [Interface]
  std::string uiTheme;
  int32_t uiSize = 0;
  // [Input]
  std::string inputFormat;
  int32_t ddsLoadAs = 0;
  int32_t gifFrameLoading = 0;
  int32_t icoFrameLoading = 0;
  int32_t tiffFrameLoading = 0;
  int32_t psdColorMode = 0;
  int32_t rawLoadAs = 0;
  int32_t rawHeaderSize = 0;
  int32_t rawImageWidth = 0;
  int32_t rawImageHeight = 0;
  int32_t rawToneMapping = 0;
  // [Output]
  std::string outputFormat;
  int32_t bmpBpp = 0, ddsBpp = 0, exrBpp = 0, gifBpp = 0, hdrBpp = 0, icoBpp = 0, j2kBpp = 0,
          jngBpp = 0, jp2Bpp = 0, jpgBpp = 0, jxrBpp = 0, pbmBpp = 0, pcxBpp = 0, pfmBpp = 0,
          pgmBpp = 0, pngBpp = 0, ppmBpp = 0, psdBpp = 0, tgaBpp = 0, tiffBpp = 0, wbmpBpp = 0,
          webpBpp = 0, xpmBpp = 0;
  int32_t bmpCompression = 0;
  int32_t bmpColorTable = 0;
  int32_t exrCompression = 0;
  int32_t jpgQuality = 0;
  int32_t jpgChroma = 0;
  int32_t jpgSaveAs = 0;
  int32_t pngCompression = 0;
  int8_t pngInterlaced = 0;
  int32_t tgaCompression = 0;
  int32_t tiffCompression = 0;
  int32_t tiffColorMode = 0;
  int32_t webpQuality = 0;
  // [Transform]
  int8_t doImageRotation = 0;
  int8_t imageRotationType = 0;
  int32_t imageRotation = 0;
  std::string imageRotationBackColor;
  int8_t doImageResize = 0;
  int32_t imageWidth = 0;
  int8_t imageWidthUnit = 0;
  int32_t imageHeight = 0;
  int8_t imageHeightUnit = 0;
  int8_t keepAspectRatio = 0;
  int8_t imageResizeType = 0;
  int8_t imageResizeAlgorithm = 0;
  int8_t doImageFlipHorizontal = 0;
  int8_t doImageFlipVertical = 0;
  // [Adjustment]
  int8_t doImageColorCorrection = 0;
  int32_t imageBrightness = 0;
  int32_t imageContrast = 0;
  float imageGamma = 0;
  int8_t imageInvert = 0;
  int8_t doImageGreyscale = 0;
  int8_t doImageThreshold = 0;
  int32_t imageThreshold = 0;
  int8_t doImageDither = 0;
  int8_t imageDitherAlgorithm = 0;
  // [Frame]
  int8_t doFrame = 0;
  int32_t solidLeft = 0, solidRight = 0, solidTop = 0, solidBottom = 0;
  std::string solidLeftColor, solidRightColor, solidTopColor, solidBottomColor;
  int32_t solidOpacity = 0;
  // [Watermark]
  int8_t doWatermark = 0;
  std::string text;
  std::string fonts;
  std::string font;
  int32_t fontSize = 0;
  int32_t fontLeading = 0;
  std::string fontColors;
  std::string fontColor;
  int8_t fontStyle = 0;
  int8_t fontEffect = 0;
  int8_t textAntialiasing = 0;
  int8_t textAlignment = 0;
  int32_t textPadding = 0;
  int32_t textOpacity = 0;
  std::string backColors;
  std::string backColor;
  int32_t backOpacity = 0;
  int8_t textBoundary = 0;
  int8_t textPosition = 0;
  int32_t textXOffset = 0;
  int32_t textYOffset = 0;
  int32_t textRotation = 0;
  int8_t textSize = 0;
  int32_t textScale = 0;
  std::string image;
  int8_t imageGreyscale = 0;
  int32_t imageOpacity = 0;
  int8_t imageBoundary = 0;
  int8_t imagePosition = 0;
  int32_t imageXOffset = 0;
  int32_t imageYOffset = 0;
  int32_t watermarkImageRotation = 0;  // `Image Rotation` [Watermark]
  int8_t imageSize = 0;
  int32_t imageScale = 0;
  // [Advanced]
  std::string filenameMask;
  int8_t fileTimestamp = 0;
  int32_t customTimestamp = 0;
  int8_t outFoldersHistory = 0;
  int8_t outFoldersNumber = 0;
  int8_t keepSubfolders = 0;
  // [File]
  std::string txtFields;
  std::string csvDelimiter;
  std::string recentOutFolders;
  std::string recentFiles;
  // [Privacy]
  int8_t cleanRecentFiles = 0;
  // Not kept in the settings file: threads of a conversion, 0 for one per core.
  int32_t threads = 0;
};

// Where a field goes in the settings file.
enum class Persist {
  Always,          // read and written
  WindowPosition,  // written only when `Save Window Position` is on
  ReadOnly,        // read, never written
};

using FieldMember = std::variant<int8_t Settings::*, int32_t Settings::*, float Settings::*,
                                 std::string Settings::*>;

// One field of the record: its place in the settings file, its storage and
// its default. Defaults, load, save and the debug listing walk this table.
struct FieldDescriptor {
  std::string_view section;
  std::string_view key;
  FieldMember member;
  std::string_view defaultValue;  // in the settings-file encoding
  std::string_view format = {};   // the format whose load or save option it is
  Persist persist = Persist::Always;
};

// Every field, in the order the settings file is written.
std::span<const FieldDescriptor> SettingsFields();
// The field of that key (in the section, when one is given), or null.
const FieldDescriptor* FindSettingsField(std::string_view key, std::string_view section = {});

// The field as the settings file writes it: decimal numbers, 8-bit fields
// as signed numbers, reals with six decimals.
std::string FieldText(const Settings& settings, const FieldDescriptor& field);
// Sets the field from its settings-file text.
void SetFieldText(Settings& settings, const FieldDescriptor& field, std::string_view text);

// C-style decimal reading: leading white space, an optional sign, digits up
// to the first non-digit; no digits give 0. Saturates at the 32-bit range.
int32_t ReadDecimal(std::string_view text);

struct DesktopSize {
  int width = 0;
  int height = 0;
};

// Sets every field to its default. The command-line variant differs only in
// `Keep Aspect Ratio`. The window position is centred on the desktop.
void ApplyDefaultSettings(Settings& settings, bool commandLine, const Edition& edition,
                          DesktopSize desktop);

}  // namespace quillmark
