/*
 * Expands %...% tokens in filename masks and watermark texts, builds output paths inside the
 * output folder, and compares or sets file times. One table holds each token with its source and
 * value; both the expansion and the questions about what a mask depends on read it, so a new token
 * needs a row with the right source. TokenValuesFor gathers one file's values, and BuildOutputPath
 * expands the mask with them before resolving the result into a path. The counter and random
 * number are passed in, not kept here.
 */
#include "engine/job/naming.h"


#include <algorithm>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/clock.h"
#include "platform/file_status.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace quillmark {
namespace {

std::string BaseName(std::string_view path) {
  std::string_view name = FileNamePart(path);
  // Cuts at the last dot: "a.tar.gz" gives "a.tar", and ".bmp" gives an empty name.
  const size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

// First character in upper case, the others in lower case.
std::string TitleCase(std::string_view text) {
  // UTF-8 continuation bytes have the form 10xxxxxx; skipping them keeps a first character of
  // several bytes whole.
  size_t first = text.empty() ? 0 : 1;
  while (first < text.size() && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80) ++first;
  return ToUpper(text.substr(0, first)) + ToLower(text.substr(first));
}

// Five characters: padded with zeros, or cut to the first five digits.
std::string FiveDigits(int number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 5) digits.insert(0, 5 - digits.size(), '0');
  return digits.substr(0, 5);
}

// The offset turns the calendar's count into the written one: tm_year 124 + 1900 gives "2024",
// tm_mon 2 + 1 gives "03".
std::string ClockField(int std::tm::*field, int offset, int width) {
  const std::tm local = LocalCalendar(std::time(nullptr));
  std::string value = std::to_string(local.*field + offset);
  if (static_cast<int>(value.size()) < width) value.insert(0, width - value.size(), '0');
  return value;
}

// Where a token's value comes from.
enum class TokenSource {
  Names,     // the input file's name and the conversion
  Clock,     // the time the file is converted
  Picture,   // the converted picture
  Sequence,  // the files converted before, or chance
};

struct Token {
  // Must be in lower case, since the searches compare it with lowered text.
  std::string_view text;
  TokenSource source;
  std::function<std::string(const TokenValues&)> value;
};

using enum TokenSource;

// In the order they are replaced.
const Token kTokens[] = {
    {"%filename%", Names, [](const TokenValues& v) { return BaseName(v.inputFile); }},
    {"%filename[u]%", Names, [](const TokenValues& v) { return ToUpper(BaseName(v.inputFile)); }},
    {"%filename[l]%", Names, [](const TokenValues& v) { return ToLower(BaseName(v.inputFile)); }},
    {"%filename[t]%", Names, [](const TokenValues& v) { return TitleCase(BaseName(v.inputFile)); }},
    {"%ext%", Names, [](const TokenValues& v) { return std::string(v.conversion); }},
    {"%ext[u]%", Names, [](const TokenValues& v) { return ToUpper(v.conversion); }},
    {"%ext[t]%", Names, [](const TokenValues& v) { return TitleCase(v.conversion); }},
    {"%yyyy%", Clock, [](const TokenValues&) { return ClockField(&std::tm::tm_year, 1900, 4); }},
    {"%mm%", Clock, [](const TokenValues&) { return ClockField(&std::tm::tm_mon, 1, 2); }},
    {"%dd%", Clock, [](const TokenValues&) { return ClockField(&std::tm::tm_mday, 0, 2); }},
    {"%hh%", Clock, [](const TokenValues&) { return ClockField(&std::tm::tm_hour, 0, 2); }},
    {"%ii%", Clock, [](const TokenValues&) { return ClockField(&std::tm::tm_min, 0, 2); }},
    {"%ss%", Clock, [](const TokenValues&) { return ClockField(&std::tm::tm_sec, 0, 2); }},
    {"%bpp%", Picture, [](const TokenValues& v) { return std::to_string(v.bitDepth); }},
    {"%width%", Picture, [](const TokenValues& v) { return std::to_string(v.width); }},
    {"%height%", Picture, [](const TokenValues& v) { return std::to_string(v.height); }},
    {"%rnd%", Sequence, [](const TokenValues& v) { return FiveDigits(v.masks.random); }},
    {"%n%", Sequence, [](const TokenValues& v) { return FiveDigits(v.masks.counter); }},
};

// The first token of the text (in any case) that comes from one of the sources.
std::string_view FirstTokenFrom(std::string_view text, std::initializer_list<TokenSource> sources) {
  // The table's order decides, not the position in the text: "%n%_%yyyy%" asked for Clock and
  // Sequence gives "%yyyy%". The returned view points into the table, so it outlives the text.
  const std::string lower = ToLower(text);
  for (const Token& token : kTokens) {
    if (std::ranges::find(sources, token.source) != sources.end() && lower.find(token.text) != std::string::npos) {
      return token.text;
    }
  }
  return {};
}

std::string_view MaskOf(const Settings& settings) {
  return settings.filenameMask.empty() ? std::string_view("%filename%.%ext%") : settings.filenameMask;
}

const Token* FindToken(std::string_view text) {
  for (const Token& token : kTokens) {
    if (token.text == text) return &token;
  }
  return nullptr;
}

}  // namespace

TokenValues TokenValuesFor(const JobSetup& setup, const FileValues& file, MaskNumbers masks) {
  return {file.inputFile, setup.conversion, file.bitDepth, file.outputWidth, file.outputHeight,
          masks};
}

std::string MaskTokenValue(std::string_view text, std::string_view token, const TokenValues& values) {
  const Token* found = FindToken(token);
  // An unknown token leaves the text as it was. The token must be spelled as in the table, in
  // lower case.
  if (!found) return std::string(text);
  return ReplaceIgnoreCase(text, token, found->value(values));
}

// The result completes a sentence for the user; empty means that nothing varies. Clock tokens
// count in the mask but not in the watermark text, where just %rnd% and %n% are reported.
std::string VaryingOutputs(const Settings& settings) {
  const std::string_view inName = FirstTokenFrom(MaskOf(settings), {Clock, Sequence});
  if (!inName.empty()) return "the filename mask holds " + std::string(inName);
  if (settings.doWatermark != WatermarkKind::Text) return {};
  const std::string_view inText = FirstTokenFrom(settings.text, {Sequence});
  return inText.empty() ? std::string() : "the watermark text holds " + std::string(inText);
}

bool NameNeedsPicture(const Settings& settings) { return !FirstTokenFrom(MaskOf(settings), {Picture}).empty(); }

// Picture tokens don't make a name vary by this test, though NameNeedsPicture reports them because
// their values come from the converted picture.
bool NameIsFixed(const Settings& settings) { return FirstTokenFrom(MaskOf(settings), {Clock, Sequence}).empty(); }

std::string ExpandFilenameMask(const Settings& settings, const TokenValues& values) {
  // Lowers the mask's own letters, while inserted values keep their case: "Photo_%FILENAME%" for
  // IMG.bmp gives "photo_IMG".
  std::string name = ToLower(MaskOf(settings));
  for (const Token& token : kTokens) {
    // Searches the name as replaced so far, so a later token brought in by a value is replaced
    // too: an input called "a%n%.bmp" gets the counter in its name.
    if (name.find(token.text) != std::string::npos) name = MaskTokenValue(name, token.text, values);
  }
  return name;
}

std::string ExpandWatermarkText(const Settings& settings, const TokenValues& values) {
  const std::string& text = settings.text;
  // A token needs two percent signs, so a text with fewer is returned unchanged.
  if (std::count(text.begin(), text.end(), '%') < 2) return text;
  // The search uses a lowered copy of the original text, so the watermark keeps its own capitals,
  // and a token that occurs just in an inserted value does not start a replacement.
  const std::string lower = ToLower(text);
  std::string expanded = text;
  for (const Token& token : kTokens) {
    if (lower.find(token.text) != std::string::npos) {
      expanded = MaskTokenValue(expanded, token.text, values);
    }
  }
  return expanded;
}

std::optional<std::string> BuildOutputPath(const Settings& settings, const JobSetup& setup,
                                           const FileValues& file, MaskNumbers masks) {
  const std::string subfolder = settings.keepSubfolders ? file.relativeFolder : std::string();
  const std::string inside = subfolder + ExpandFilenameMask(settings, TokenValuesFor(setup, file, masks));
  std::vector<std::string_view> parts;
  std::string_view rest = inside;
  while (!rest.empty()) {
    const size_t slash = rest.find_first_of(PathSeparators());
    const std::string_view part = rest.substr(0, slash);
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    if (part == "..") {
      // Climbing above the output folder gives no path. With the subfolder "a/", the mask "../x"
      // resolves to "x", but "../../x" finds no part left to remove and ends here.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  // The output folder must already end with a separator, as the loop adds one just between parts.
  // The parts are views into `inside`, which has to live until they are appended.
  std::string path = setup.outputFolder;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) path += PathSeparator();
    path.append(parts[i]);
  }
  // A name that ends in "/" names a folder: kept so that writing it fails.
  if (EndsWithSeparator(inside)) path += PathSeparator();
  return path;
}

void EnsureOutputSubfolders(const std::string& outputFolder, const std::string& relativeFolder) {
  if (IsFolder(outputFolder + relativeFolder)) return;
  std::string path = outputFolder;
  std::string_view rest = relativeFolder;
  while (!rest.empty()) {
    const size_t slash = rest.find_first_of(PathSeparators());
    // Parents come before children: "a/b/" makes "a/" first, then "a/b/", both below the output
    // folder.
    path.append(rest.substr(0, slash)) += PathSeparator();
    rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
    if (!IsFolder(path)) CreateFolder(path);
  }
}

bool OutputIsCurrent(const Settings& settings, const std::string& inputFile, FileTime outputTime) {
  // A custom time says nothing about the input's age, so an existing output counts as current; so
  // does one whose input has no readable status.
  if (settings.fileTimestamp == TimestampKind::Custom) return true;
  const std::optional<FileStatus> input = StatusOf(inputFile);
  if (!input) return true;
  // With original times the output carries the input's time, so any difference means a changed
  // input. Otherwise an output as new or newer will do: input 100 and output 120 is current here,
  // but not with original times.
  return settings.fileTimestamp == TimestampKind::Original ? outputTime == input->modified
                                                           : outputTime >= input->modified;
}

// Call it once the output is fully written, since a later write would renew the time. Without a
// known input time, the Original setting leaves the file's time alone.
void ApplyOutputTimestamp(const Settings& settings, const std::optional<FileTime>& inputModified,
                          const std::string& outputFile) {
  constexpr FileTime kSecond = 1'000'000'000;
  if (settings.fileTimestamp == TimestampKind::Original && inputModified) {
    SetModified(outputFile, *inputModified);
  } else if (settings.fileTimestamp == TimestampKind::Custom) {
    // Whole seconds become the nanoseconds of FileTime: 3 seconds are 3,000,000,000.
    SetModified(outputFile, static_cast<FileTime>(LocalSecondsToInstant(settings.customTimestamp)) * kSecond);
  }
}

}  // namespace quillmark
