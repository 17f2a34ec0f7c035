#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Word tables of the options that take a word instead of a number
// (--jpg-save-as=PROGRESSIVE), and the reverse naming of the debug lines.
namespace quillmark {

struct Keyword {
  std::string_view word;   // upper case
  uint8_t value;
  std::string_view formats = {};  // formats that name the value by this word; empty: all
};

using KeywordTable = std::span<const Keyword>;

namespace keywords {
extern const KeywordTable kDdsLoadMode, kRawLoadMode, kFrameLoading, kToneMapping, kCompression,
    kColorTable, kColorMode, kChromaSubsampling, kJpegEncoding, kRotationType, kSizeUnit,
    kResizeType, kResizeAlgorithm, kDitherAlgorithm, kFontStyle, kFontEffect, kTextAlignment,
    kBoundary, kPosition, kSizeMode, kTimestamp, kFrameType, kWatermarkType;
}  // namespace keywords

// The number of the word (upper-cased, compared exactly), or 0 when the
// table has no such word. The caller trims the word.
uint8_t KeywordToValue(KeywordTable table, std::string_view word);

// The first word of the value in lower case, or empty. For the compression
// table, `format` (an output extension) limits the search to its words.
std::string KeywordName(KeywordTable table, int value, std::string_view format = {});

}  // namespace quillmark
