#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The coded values of the settings: one named enumeration for every choice
// of the settings record, numbered as the settings file stores it, and the
// words that name the values on the command line, in profiles and in the
// debug listing. A choice field may hold a number outside its list (read
// from a hand-edited file, say); every step says what it does with one.
namespace quillmark {

// [General] and [Interface]
enum class UpdateRange : int32_t { EveryDay, EveryWeek, EveryMonth, Every3Months, Every6Months, Never };
enum class IconSize : int32_t { Small, Medium, Large, ExtraLarge, Huge };

// [Input] load options
enum class DdsLoadMode : int32_t { Auto, Bgra, Rgba };
enum class FrameLoading : int32_t { All, First, Middle, Last, Random };
enum class ColorMode : int32_t { Rgb, Cmyk, Lab };
enum class RawLoadMode : int32_t { Auto, Rgb8, Rgb16, Rgb24, Rgb48HS, Rgb48 };
enum class ToneMapping : int32_t { None, Linear, AdaptiveLogarithmic, DrReduction, GradientDomain };

// [Output] save options
enum class BmpCompression : int32_t { None, Rle };
enum class ColorTable : int32_t { Auto, Exact };
enum class ExrCompression : int32_t { None, Zip, Piz, Pxr24, B44 };
enum class ChromaSubsampling : int32_t { None, Low, Medium, High };
enum class JpegEncoding : int32_t { BaselineStandard, BaselineSimple, BaselineOptimized, Progressive };
enum class PngCompression : int32_t { None, ZLib1, ZLib6, ZLib9 };
enum class TgaCompression : int32_t { None, Rle };
enum class TiffCompression : int32_t {
  None, CcittFax3, CcittFax4, PackBits, Deflate, AdobeDeflate, Lzw, Jpeg, LogLuv
};

// [Transform] and [Adjustment]
enum class RotationKind : int8_t { Simple, Advanced };
enum class SizeUnit : int8_t { Pixels, Percent };
enum class ResizeKind : int8_t { AllImages, LargeImages };
enum class ResizeFilter : int8_t { Box, Bilinear, BSpline, Bicubic, CatmullRom, Lanczos };
enum class DitherAlgorithm : int8_t {
  FloydSteinberg, Bayer4, Bayer8, Bayer16, Cluster6, Cluster8, Cluster16
};

// [Frame] and [Watermark]
enum class FrameKind : int8_t { None, Solid };
enum class WatermarkKind : int8_t { None, Text, Image };
enum class TextStyle : int8_t { Regular, Bold, Italic, BoldItalic };
enum class TextEffect : int8_t { None, Underline, Strikethrough };
enum class TextAlignment : int8_t { Left, Center, Right };
enum class Boundary : int8_t { Image, Frame };  // where a watermark is placed
enum class Position : int8_t {
  TopLeft, TopCenter, TopRight, MiddleLeft, MiddleCenter, MiddleRight, BottomLeft, BottomCenter, BottomRight
};
enum class SizeMode : int8_t { Fixed };

// [Advanced]
enum class TimestampKind : int8_t { Current, Original, Custom };
enum class FolderHistory : int8_t { CleanOnExit, KeepRecent };

// The number a choice is stored as.
template <typename Choice>
constexpr int32_t ChoiceIndex(Choice value) {
  return static_cast<int32_t>(value);
}

// One word of a value: the command line and profiles take it, the debug
// listing prints it in lower case.
struct Keyword {
  std::string_view word;          // upper case
  uint8_t value;
  std::string_view formats = {};  // formats that name the value by this word; empty: all
};

using KeywordTable = std::span<const Keyword>;

// Whether the word names its value for that format (every word does for no format).
bool NamesFormat(const Keyword& keyword, std::string_view format);

// The word tables, one per kind of value. One compression table serves the
// five formats that have one; each format names its numbers by its own
// words, but every word is accepted for every format.
namespace words {
inline constexpr Keyword kDdsLoadMode[] = {{"AUTO", 0}, {"BGRA", 1}, {"RGBA", 2}};
inline constexpr Keyword kRawLoadMode[] = {{"AUTO", 0}, {"8", 1},    {"16", 2},
                                           {"24", 3},   {"48HS", 4}, {"48", 5}};
inline constexpr Keyword kFrameLoading[] = {
    {"ALL", 0}, {"FIRST", 1}, {"MIDDLE", 2}, {"LAST", 3}, {"RANDOM", 4}};
inline constexpr Keyword kToneMapping[] = {{"NONE", 0}, {"LINEAR", 1}, {"AL", 2}, {"DRR", 3}, {"GD", 4}};
inline constexpr Keyword kCompression[] = {
    {"NONE", 0},              {"RLE", 1, "bmp,tga"},       {"ZIP", 1, "exr"},
    {"PIZ", 2, "exr"},        {"PXR24", 3, "exr"},         {"B44", 4, "exr"},
    {"ZLIB1", 1, "png"},      {"ZLIB6", 2, "png"},         {"ZLIB9", 3, "png"},
    {"CCITTFAX3", 1, "tiff"}, {"CCITTFAX4", 2, "tiff"},    {"PACKBITS", 3, "tiff"},
    {"DEFLATE", 4, "tiff"},   {"ADOBEDEFLATE", 5, "tiff"}, {"LZW", 6, "tiff"},
    {"JPEG", 7, "tiff"},      {"LOGLUV", 8, "tiff"}};
inline constexpr Keyword kColorTable[] = {{"AUTO", 0}, {"EXACT", 1}};
// LAB is a mode PSD files load in; TIFF saves RGB or CMYK.
inline constexpr Keyword kColorMode[] = {{"RGB", 0}, {"CMYK", 1}, {"LAB", 2, "psd"}};
inline constexpr Keyword kChromaSubsampling[] = {{"NONE", 0}, {"LOW", 1}, {"MEDIUM", 2}, {"HIGH", 3}};
inline constexpr Keyword kJpegEncoding[] = {
    {"STANDARD", 0}, {"SIMPLE", 1}, {"OPTIMIZED", 2}, {"PROGRESSIVE", 3}};
inline constexpr Keyword kRotationKind[] = {{"SIMPLE", 0}, {"ADVANCED", 1}};
inline constexpr Keyword kSizeUnit[] = {{"PIXELS", 0}, {"PERCENT", 1}};
inline constexpr Keyword kResizeKind[] = {{"ALLIMAGES", 0}, {"LARGEIMAGES", 1}};
inline constexpr Keyword kResizeFilter[] = {{"BOX", 0},     {"BILINEAR", 1},   {"BSPLINE", 2},
                                            {"BICUBIC", 3}, {"CATMULLROM", 4}, {"LANCZOS", 5}};
inline constexpr Keyword kDitherAlgorithm[] = {{"FS", 0},      {"BAYER4", 1},   {"BAYER8", 2},
                                               {"BAYER16", 3}, {"CLUSTER6", 4}, {"CLUSTER8", 5},
                                               {"CLUSTER16", 6}};
inline constexpr Keyword kTextStyle[] = {{"REGULAR", 0}, {"BOLD", 1}, {"ITALIC", 2}, {"BOLDITALIC", 3}};
// The third word is spelt STRIKETHROUGHT; existing profiles use that spelling.
inline constexpr Keyword kTextEffect[] = {{"NONE", 0}, {"UNDERLINE", 1}, {"STRIKETHROUGHT", 2}};
inline constexpr Keyword kTextAlignment[] = {{"LEFT", 0}, {"CENTER", 1}, {"RIGHT", 2}};
inline constexpr Keyword kBoundary[] = {{"IMAGE", 0}, {"FRAME", 1}};
inline constexpr Keyword kPosition[] = {
    {"TOPLEFT", 0},    {"TOPCENTER", 1},    {"TOPRIGHT", 2},
    {"MIDDLELEFT", 3}, {"MIDDLECENTER", 4}, {"MIDDLERIGHT", 5},
    {"BOTTOMLEFT", 6}, {"BOTTOMCENTER", 7}, {"BOTTOMRIGHT", 8}};
inline constexpr Keyword kSizeMode[] = {{"FIXED", 0}};
inline constexpr Keyword kTimestampKind[] = {{"CURRENT", 0}, {"ORIGINAL", 1}, {"CUSTOM", 2}};
// Named in the debug listing only; no option takes them.
inline constexpr Keyword kFrameKind[] = {{"NONE", 0}, {"SOLID", 1}};
inline constexpr Keyword kWatermarkKind[] = {{"NONE", 0}, {"TEXT", 1}, {"IMAGE", 2}};
}  // namespace words

// The number of the word (upper-cased, compared exactly), or 0 when the
// table has no such word. The caller trims the word.
uint8_t KeywordToValue(KeywordTable table, std::string_view word);

// The first word of the value in lower case, or empty. `format` (an
// extension) limits the search to the words that format uses.
std::string KeywordName(KeywordTable table, int value, std::string_view format = {});

}  // namespace quillmark
