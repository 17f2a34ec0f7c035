#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "engine/settings/edition.h"
#include "engine/settings/setting_values.h"

// The settings record: everything about a conversion that a user can
// change. One field per settings-file key, named after the key.
namespace quillmark {

struct Settings {
  // [General]
  int32_t cfg = 0;
  std::string language;
  UpdateRange updateRange{};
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
  IconSize uiSize{};
  // [Input]
  std::string inputFormat;
  DdsLoadMode ddsLoadAs{};
  FrameLoading gifFrameLoading{};
  FrameLoading icoFrameLoading{};
  FrameLoading tiffFrameLoading{};
  ColorMode psdColorMode{};
  RawLoadMode rawLoadAs{};
  int32_t rawHeaderSize = 0;
  int32_t rawImageWidth = 0;
  int32_t rawImageHeight = 0;
  ToneMapping rawToneMapping{};
  // [Output]
  std::string outputFormat;
  int32_t bmpBpp = 0, ddsBpp = 0, exrBpp = 0, gifBpp = 0, hdrBpp = 0, icoBpp = 0, j2kBpp = 0,
          jngBpp = 0, jp2Bpp = 0, jpgBpp = 0, jxrBpp = 0, pbmBpp = 0, pcxBpp = 0, pfmBpp = 0,
          pgmBpp = 0, pngBpp = 0, ppmBpp = 0, psdBpp = 0, tgaBpp = 0, tiffBpp = 0, wbmpBpp = 0,
          webpBpp = 0, xpmBpp = 0;
  BmpCompression bmpCompression{};
  ColorTable bmpColorTable{};
  ExrCompression exrCompression{};
  int32_t jpgQuality = 0;
  ChromaSubsampling jpgChroma{};
  JpegEncoding jpgSaveAs{};
  PngCompression pngCompression{};
  int8_t pngInterlaced = 0;
  TgaCompression tgaCompression{};
  TiffCompression tiffCompression{};
  ColorMode tiffColorMode{};
  int32_t webpQuality = 0;
  // [Transform]
  int8_t doImageRotation = 0;
  RotationKind imageRotationType{};
  int32_t imageRotation = 0;
  std::string imageRotationBackColor;
  int8_t doImageResize = 0;
  int32_t imageWidth = 0;
  SizeUnit imageWidthUnit{};
  int32_t imageHeight = 0;
  SizeUnit imageHeightUnit{};
  int8_t keepAspectRatio = 0;
  ResizeKind imageResizeType{};
  ResizeFilter imageResizeAlgorithm{};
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
  DitherAlgorithm imageDitherAlgorithm{};
  // [Frame]
  FrameKind doFrame{};
  int32_t solidLeft = 0, solidRight = 0, solidTop = 0, solidBottom = 0;
  std::string solidLeftColor, solidRightColor, solidTopColor, solidBottomColor;
  int32_t solidOpacity = 0;
  // [Watermark]
  WatermarkKind doWatermark{};
  std::string text;
  std::string fonts;
  std::string font;
  int32_t fontSize = 0;
  int32_t fontLeading = 0;
  std::string fontColors;
  std::string fontColor;
  TextStyle fontStyle{};
  TextEffect fontEffect{};
  int8_t textAntialiasing = 0;
  TextAlignment textAlignment{};
  int32_t textPadding = 0;
  int32_t textOpacity = 0;
  std::string backColors;
  std::string backColor;
  int32_t backOpacity = 0;
  Boundary textBoundary{};
  Position textPosition{};
  int32_t textXOffset = 0;
  int32_t textYOffset = 0;
  int32_t textRotation = 0;
  SizeMode textSize{};
  int32_t textScale = 0;
  std::string image;
  int8_t imageGreyscale = 0;
  int32_t imageOpacity = 0;
  Boundary imageBoundary{};
  Position imagePosition{};
  int32_t imageXOffset = 0;
  int32_t imageYOffset = 0;
  int32_t watermarkImageRotation = 0;  // `Image Rotation` [Watermark]
  SizeMode imageSize{};
  int32_t imageScale = 0;
  // [Advanced]
  std::string filenameMask;
  TimestampKind fileTimestamp{};
  int32_t customTimestamp = 0;
  FolderHistory outFoldersHistory{};
  int8_t outFoldersNumber = 0;
  int8_t keepSubfolders = 0;
  // [File]
  std::string txtFields;
  std::string csvDelimiter;
  std::string recentOutFolders;
  std::string recentFiles;
  // [Privacy]
  int8_t cleanRecentFiles = 0;
  // [Folders]: where the file dialogs of each kind of file chose last, so
  // that the next one, in this session or a later one, opens there.
  std::string inputFilesFolder;
  std::string listFilesFolder;
  std::string profilesFolder;
  // [Preview]: the preview window's place and size; 0 x 0 until it was shown.
  int32_t previewX = 0;
  int32_t previewY = 0;
  int32_t previewWidth = 0;
  int32_t previewHeight = 0;
  // Threads of a conversion, 0 for one per core; not kept in the file.
  int32_t threads = 0;
  // Most pixels of a run-length encoded picture, 0 (or less) for no limit;
  // not kept in the file.
  int32_t maxPixels = 0;
};

// Where a field goes in the settings file.
enum class Persist {
  Always,          // read and written
  WindowPosition,  // written only when `Save Window Position` is on
  ReadOnly,        // read, never written
  Never,           // neither: a value of this run only
};

template <typename... Types>
using MemberOf = std::variant<Types Settings::*...>;

// A field of the record, whatever its type.
using FieldMember =
    MemberOf<int8_t, int32_t, float, std::string, UpdateRange, IconSize, DdsLoadMode, FrameLoading,
             ColorMode, RawLoadMode, ToneMapping, BmpCompression, ColorTable, ExrCompression,
             ChromaSubsampling, JpegEncoding, PngCompression, TgaCompression, TiffCompression,
             RotationKind, SizeUnit, ResizeKind, ResizeFilter, DitherAlgorithm, FrameKind,
             WatermarkKind, TextStyle, TextEffect, TextAlignment, Boundary, Position, SizeMode,
             TimestampKind, FolderHistory>;

// The numbers a field's meaning allows, bounds included.
struct ValueRange {
  double min = 0;
  double max = 0;
};

// What a field may hold: any value of its kind, a range of numbers, or the
// values of a choice with their words.
using FieldValues = std::variant<std::monostate, ValueRange, KeywordTable>;

// One field of the record: its place in the settings file, its storage,
// its default and the values it may take. Defaults, load, save, the option
// table, the job's checks and the debug listing walk this table.
struct FieldDescriptor {
  std::string_view section;
  std::string_view key;
  FieldMember member;
  std::string_view defaultValue;  // in the settings-file encoding
  FieldValues values = {};
  std::string_view format = {};   // the format whose load or save option it is
  Persist persist = Persist::Always;
};

// Every field, in the order the settings file is written.
std::span<const FieldDescriptor> SettingsFields();
// The field of that key (in the section, when one is given), or null.
const FieldDescriptor* FindSettingsField(std::string_view key, std::string_view section = {});
// The field that describes the member, or null.
const FieldDescriptor* FindSettingsField(const FieldMember& member);
// The same for a member that has one, as every member of the record has.
const FieldDescriptor& DescribedField(const FieldMember& member);

// The bit depth field of an output format ("JPG BPP" of jpg), or null.
const FieldDescriptor* BitDepthField(std::string_view format);

// Colour adjustment follows its values: when brightness, contrast, gamma or
// invert differ from `before`, it is on exactly when one of them is not
// neutral; otherwise it keeps what it was.
void DeriveColourCorrection(Settings& settings, const Settings& before);

// The field as the settings file writes it: decimal numbers (a choice by
// its number), 8-bit fields as signed numbers, reals with six decimals.
std::string FieldText(const Settings& settings, const FieldDescriptor& field);
// Sets the field from its settings-file text.
void SetFieldText(Settings& settings, const FieldDescriptor& field, std::string_view text);

// A number field's value (a choice by its number); 0 for text and reals.
int64_t FieldNumber(const Settings& settings, const FieldMember& member);
// Stores the number in the field's own width: an 8-bit field keeps the
// low 8 bits, a choice takes it as its number, a real takes its value.
// Text fields are left alone.
void SetFieldNumber(Settings& settings, const FieldMember& member, int64_t value);
// Sets a real field; other fields are left alone.
void SetFieldReal(Settings& settings, const FieldMember& member, double value);
// Sets a text field; other fields are left alone.
void SetFieldString(Settings& settings, const FieldMember& member, std::string value);

// Whether the field's value lies in its range, compared in the field's own
// type (a real against the bounds as reals of its width). A field without
// a range is always in range; a choice is when its number has a word.
bool InRange(const Settings& settings, const FieldDescriptor& field);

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
