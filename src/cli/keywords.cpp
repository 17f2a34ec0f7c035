/*
 * Turns option words into small numbers and back again by linear search through constant tables.
 * Each entry holds a word, its number and, for compression, the formats that use the word. The
 * search by word upper-cases its input and ignores the formats, while the search by number returns
 * the first entry that fits both number and format. The public tables are spans over the private
 * arrays, so there is one copy of the data. Each table gives its first word the number 0, which is
 * also the answer for an unknown word.
 */
#include "cli/keywords.h"

#include "platform/text.h"

namespace quillmark {
namespace {

constexpr Keyword kDdsLoadModeWords[] = {{"AUTO", 0}, {"BGRA", 1}, {"RGBA", 2}};
// Words are compared whole, so "48" does not match "48HS" although that entry is met first.
constexpr Keyword kRawLoadModeWords[] = {{"AUTO", 0}, {"8", 1},    {"16", 2},
                                         {"24", 3},   {"48HS", 4}, {"48", 5}};
constexpr Keyword kFrameLoadingWords[] = {
    {"ALL", 0}, {"FIRST", 1}, {"MIDDLE", 2}, {"LAST", 3}, {"RANDOM", 4}};
constexpr Keyword kToneMappingWords[] = {
    {"NONE", 0}, {"LINEAR", 1}, {"AL", 2}, {"DRR", 3}, {"GD", 4}};
// One list for every format; each format names its values by its own words.
constexpr Keyword kCompressionWords[] = {
    {"NONE", 0},         {"RLE", 1, "bmp,tga"},    {"ZIP", 1, "exr"},
    {"PIZ", 2, "exr"},   {"PXR24", 3, "exr"},      {"B44", 4, "exr"},
    {"ZLIB1", 1, "png"}, {"ZLIB6", 2, "png"},      {"ZLIB9", 3, "png"},
    {"CCITTFAX3", 1, "tiff"}, {"CCITTFAX4", 2, "tiff"}, {"PACKBITS", 3, "tiff"},
    {"DEFLATE", 4, "tiff"},   {"ADOBEDEFLATE", 5, "tiff"}, {"LZW", 6, "tiff"},
    {"JPEG", 7, "tiff"},      {"LOGLUV", 8, "tiff"}};
constexpr Keyword kColorTableWords[] = {{"AUTO", 0}, {"EXACT", 1}};
constexpr Keyword kColorModeWords[] = {{"RGB", 0}, {"CMYK", 1}, {"LAB", 2}};
constexpr Keyword kChromaSubsamplingWords[] = {{"NONE", 0}, {"LOW", 1}, {"MEDIUM", 2}, {"HIGH", 3}};
constexpr Keyword kJpegEncodingWords[] = {
    {"STANDARD", 0}, {"SIMPLE", 1}, {"OPTIMIZED", 2}, {"PROGRESSIVE", 3}};
constexpr Keyword kRotationTypeWords[] = {{"SIMPLE", 0}, {"ADVANCED", 1}};
constexpr Keyword kSizeUnitWords[] = {{"PIXELS", 0}, {"PERCENT", 1}};
constexpr Keyword kResizeTypeWords[] = {{"ALLIMAGES", 0}, {"LARGEIMAGES", 1}};
constexpr Keyword kResizeAlgorithmWords[] = {{"BOX", 0},     {"BILINEAR", 1},   {"BSPLINE", 2},
                                             {"BICUBIC", 3}, {"CATMULLROM", 4}, {"LANCZOS", 5}};
constexpr Keyword kDitherAlgorithmWords[] = {{"FS", 0},       {"BAYER4", 1},   {"BAYER8", 2},
                                             {"BAYER16", 3},  {"CLUSTER6", 4}, {"CLUSTER8", 5},
                                             {"CLUSTER16", 6}};
constexpr Keyword kFontStyleWords[] = {{"REGULAR", 0}, {"BOLD", 1}, {"ITALIC", 2}, {"BOLDITALIC", 3}};
// The third word is spelt STRIKETHROUGHT; existing profiles use that spelling.
constexpr Keyword kFontEffectWords[] = {{"NONE", 0}, {"UNDERLINE", 1}, {"STRIKETHROUGHT", 2}};
constexpr Keyword kTextAlignmentWords[] = {{"LEFT", 0}, {"CENTER", 1}, {"RIGHT", 2}};
constexpr Keyword kBoundaryWords[] = {{"IMAGE", 0}, {"FRAME", 1}};
// The numbers run row by row, so a value is row * 3 + column: MIDDLERIGHT is 1 * 3 + 2 = 5.
constexpr Keyword kPositionWords[] = {
    {"TOPLEFT", 0},    {"TOPCENTER", 1},    {"TOPRIGHT", 2},
    {"MIDDLELEFT", 3}, {"MIDDLECENTER", 4}, {"MIDDLERIGHT", 5},
    {"BOTTOMLEFT", 6}, {"BOTTOMCENTER", 7}, {"BOTTOMRIGHT", 8}};
constexpr Keyword kSizeModeWords[] = {{"FIXED", 0}};
constexpr Keyword kTimestampWords[] = {{"CURRENT", 0}, {"ORIGINAL", 1}, {"CUSTOM", 2}};
constexpr Keyword kFrameTypeWords[] = {{"NONE", 0}, {"SOLID", 1}};
constexpr Keyword kWatermarkTypeWords[] = {{"NONE", 0}, {"TEXT", 1}, {"IMAGE", 2}};

// An empty format, or a keyword with no format list, sets no limit. Otherwise the format must
// equal one whole item of the list, in the same case.
bool NamesFormat(const Keyword& keyword, std::string_view format) {
  if (format.empty() || keyword.formats.empty()) return true;
  std::string_view formats = keyword.formats;
  while (!formats.empty()) {
    const size_t comma = formats.find(',');
    // "bmp,tga" is compared as "bmp" and then as "tga". At the last item find gives npos, and
    // substr then takes all that is left.
    if (formats.substr(0, comma) == format) return true;
    // The last item has no comma after it. There npos + 1 would wrap to 0, remove nothing and keep
    // the loop running forever, so the whole rest is dropped instead.
    formats.remove_prefix(comma == std::string_view::npos ? formats.size() : comma + 1);
  }
  return false;
}

}  // namespace

namespace keywords {
const KeywordTable kDdsLoadMode = kDdsLoadModeWords;
const KeywordTable kRawLoadMode = kRawLoadModeWords;
const KeywordTable kFrameLoading = kFrameLoadingWords;
const KeywordTable kToneMapping = kToneMappingWords;
const KeywordTable kCompression = kCompressionWords;
const KeywordTable kColorTable = kColorTableWords;
const KeywordTable kColorMode = kColorModeWords;
const KeywordTable kChromaSubsampling = kChromaSubsamplingWords;
const KeywordTable kJpegEncoding = kJpegEncodingWords;
const KeywordTable kRotationType = kRotationTypeWords;
const KeywordTable kSizeUnit = kSizeUnitWords;
const KeywordTable kResizeType = kResizeTypeWords;
const KeywordTable kResizeAlgorithm = kResizeAlgorithmWords;
const KeywordTable kDitherAlgorithm = kDitherAlgorithmWords;
const KeywordTable kFontStyle = kFontStyleWords;
const KeywordTable kFontEffect = kFontEffectWords;
const KeywordTable kTextAlignment = kTextAlignmentWords;
const KeywordTable kBoundary = kBoundaryWords;
const KeywordTable kPosition = kPositionWords;
const KeywordTable kSizeMode = kSizeModeWords;
const KeywordTable kTimestamp = kTimestampWords;
const KeywordTable kFrameType = kFrameTypeWords;
const KeywordTable kWatermarkType = kWatermarkTypeWords;
}  // namespace keywords

uint8_t KeywordToValue(KeywordTable table, std::string_view word) {
  const std::string upper = ToUpper(word);
  for (const Keyword& keyword : table) {
    // The formats play no part here: RLE and ZIP both give 1, whatever the output format is.
    if (keyword.word == upper) return keyword.value;
  }
  return 0;
}

std::string KeywordName(KeywordTable table, int value, std::string_view format) {
  for (const Keyword& keyword : table) {
    // Compression value 4 is "b44" for exr and "deflate" for tiff; with no format it is "b44", the
    // earlier entry. The value stays an int, so 256 matches nothing instead of wrapping to 0.
    if (keyword.value == value && NamesFormat(keyword, format)) return ToLower(keyword.word);
  }
  return {};
}

}  // namespace quillmark
