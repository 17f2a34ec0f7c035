/*
 * Holds one static table that describes the command-line options and the code that reads, checks
 * and applies their values. Small builder functions wrap one another to compose an entry: the
 * inner one names the option and its setting, the outer ones add a step to switch on, a profile
 * key or a help line. A caller finds an entry by its upper-case name, may test the text strictly,
 * and then applies it, which writes the setting first and the step's switch last. Options for the
 * job itself carry no setting, so they must be handled by the caller and not passed to the
 * functions that look one up.
 */
#include "engine/settings/option_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <variant>

#include "engine/settings/setting_values.h"
#include "platform/text.h"

namespace quillmark {
namespace {


using S = Settings;
using V = ValueKind;

// Builds an option that acts on the job. The profile key stays empty, which bars the option from
// profiles, and `setting` stays without a value, so such an entry must not reach
// ApplyOptionSetting, which dereferences it unchecked.
constexpr OptionEntry Run(std::string_view shortName, std::string_view longName, ValueKind kind,
                          JobTarget job, std::string_view meaning) {
  OptionEntry entry{shortName, longName, {}, kind, job};
  entry.meaning = meaning;
  return entry;
}

// An option that sets one setting. The load and save options of other
// formats need no meaning: the documentation says whose they are.
OptionEntry Set(std::string_view name, ValueKind kind, FieldMember setting, std::string_view meaning = {}) {
  // The long name serves as the profile key too, and the short name stays empty. An option set
  // this way is therefore allowed in profiles unless a wrapper changes the key.
  OptionEntry entry{{}, name, name, kind, JobTarget::None, setting};
  entry.meaning = meaning;
  return entry;
}

// An option that also switches a step on: the field `enable` gets `value`.
template <typename Value>
OptionEntry Enables(OptionEntry entry, Value S::* enable, Value value) {
  // The choice is kept as a plain number because ApplyOptionSetting stores it with SetFieldNumber,
  // whatever enumeration the field has. Two options may share a field with different values:
  // --wm-text and --wm-image both write doWatermark, so the one applied last decides the kind.
  entry.enable = enable;
  entry.enableValue = ChoiceIndex(value);
  return entry;
}
// The form for steps that are simply on or off. The explicit third argument selects the template
// above, so this overload does not call itself.
OptionEntry Enables(OptionEntry entry, int8_t S::* enable) {
  return Enables(std::move(entry), enable, int8_t{1});
}

// A keyword option: its words are the value list of its setting.
OptionEntry Word(std::string_view name, FieldMember setting, std::string_view meaning = {}) {
  return Set(name, V::Keyword, setting, meaning);
}

// `value` is what the switch stores when it is given, so a switch can also clear a setting:
// --no-subfolders passes 0 and turns keepSubfolders off.
OptionEntry On(std::string_view name, int8_t S::* setting, std::string_view meaning = {}, int32_t value = 1) {
  OptionEntry entry = Set(name, V::Switch, setting, meaning);
  entry.switchValue = value;
  return entry;
}

// Replaces the profile key that Set took from the long name. The command line is unaffected, since
// FindOption compares only the short and long names.
OptionEntry Named(OptionEntry entry, std::string_view profileName) {
  entry.profileName = profileName;
  return entry;
}

// An option with its line on the help sheet.
OptionEntry Help(OptionEntry entry, HelpGroup group, int order, std::string_view valueName,
                 std::string_view text) {
  // The order number is independent of the place in the table: --profile is the fourth entry but
  // has order 11 in its group. A new help line needs a number that is still free in its group.
  entry.help = {group, order, valueName, text};
  return entry;
}

using G = HelpGroup;

// Most builders are not constexpr, so the table may be filled only during static initialisation;
// initialisers of globals in other source files must not depend on it. Afterwards it never
// changes, and pointers and spans into it stay valid while the program runs. The string views
// refer to literals, which live as long. Settings that belong together may share a step: --width
// and --height both switch on doImageResize, so either is enough to resize.
const OptionEntry kOptions[] = {
    Help(Run("-i", "--input", V::JobPath, JobTarget::Input,
             "The picture, folder or list file (.txt, .lst) to convert; a relative path counts from the current "
             "folder."),
         G::Options, 1, "FILE", "Set input file/list/folder"),
    Help(Run("-o", "--output", V::JobPath, JobTarget::Output,
             "The folder the outputs go to, made when missing; beside the inputs when not given."),
         G::Options, 2, "PATH", "Set output folder"),
    Help(Run("-c", "--conversion", V::JobPath, JobTarget::Conversion, "The output format: jpg."), G::Options, 3,
         "STR", "Set output extension, STR = (jpg | bmp | ...)"),
    Help(Run({}, "--profile", V::Text, JobTarget::Profile,
             "Reads options from the [CLI] group of an INI file; options after it override it."),
         G::Advanced, 11, "FILE", "Set configuration file with required settings"),
    Help(Run("-d", "--debug", V::Switch, JobTarget::Debug,
             "Lists every setting the job uses and each file's outcome, writing one file at a time."),
         G::Other, 2, {}, "Print debug information to stdout"),
    Help(Run("-q", "--quiet", V::Switch, JobTarget::Quiet,
             "Prints no status lines; errors, an empty job and a dry run's lines still show."),
         G::Other, 1, {}, "Don't print status messages to stdout"),
    Help(Run("-p", "--pause", V::Switch, JobTarget::Pause, "Waits for a key before ending."), G::Other, 3, {},
         "Pause at exit"),
    Run({}, "--report", V::Text, JobTarget::Report,
        "Writes one JSON line a file (input, output, status, reason, milliseconds, bytes); - writes it to "
        "standard error. One that would replace an input, an output or anything but a regular file ends the "
        "job before it starts."),
    Run({}, "--shard", V::Text, JobTarget::Shard,
        "Converts only shard K (from 0) of N; every file falls in exactly one shard."),
    Run({}, "--dry-run", V::Switch, JobTarget::DryRun, "Names every output as a run would and writes nothing."),
    Run({}, "--exit-code", V::Switch, JobTarget::ExitCode,
        "Ends with status 0 when every file was converted or skipped, 1 when some failed, 2 when the job did "
        "not start, 3 when a stop signal ended it before its end."),
    Run({}, "--skip-existing", V::Switch, JobTarget::SkipExisting,
        "Leaves alone every file whose output exists, so that a stopped or requeued job resumes; refused when "
        "names hold %n%, %rnd% or a date."),
    Run({}, "--watch", V::Switch, JobTarget::Watch,
        "Converts the input folder's pictures as --skip-existing would, then each picture that arrives in it "
        "or its sub-folders, once whole, until stopped by a signal."),
    Run({}, "--watch-interval", V::Count, JobTarget::WatchInterval,
        "With --watch: looks for new pictures every N seconds (1 to 86400) instead of hearing of them, for "
        "folders on network shares."),
    // Load options
    Word("--dds-load-as", &S::ddsLoadAs),
    Word("--gif-frame-loading", &S::gifFrameLoading),
    Word("--ico-frame-loading", &S::icoFrameLoading),
    Word("--tiff-frame-loading", &S::tiffFrameLoading),
    Word("--psd-color-mode", &S::psdColorMode),
    Word("--raw-load-as", &S::rawLoadAs),
    Set("--raw-header-size", V::Integer, &S::rawHeaderSize),
    Set("--raw-width", V::Integer, &S::rawImageWidth),
    Set("--raw-height", V::Integer, &S::rawImageHeight),
    Word("--raw-tone-mapping", &S::rawToneMapping),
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
    Set("--jpg-bpp", V::Integer, &S::jpgBpp,
        "Bits per pixel of the JPEG outputs: 8 (grey) or 24; 0 chooses per picture."),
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
    Word("--bmp-compression", &S::bmpCompression),
    Word("--bmp-color-table", &S::bmpColorTable),
    Word("--exr-compression", &S::exrCompression),
    Set("--jpg-quality", V::Integer, &S::jpgQuality, "JPEG quality."),
    Word("--jpg-chroma", &S::jpgChroma, "Chroma subsampling of the JPEG outputs."),
    Word("--jpg-save-as", &S::jpgSaveAs, "How the JPEG outputs are encoded."),
    Word("--png-compression", &S::pngCompression),
    On("--png-interlaced", &S::pngInterlaced),
    Word("--tga-compression", &S::tgaCompression),
    Word("--tiff-compression", &S::tiffCompression),
    Word("--tiff-color-mode", &S::tiffColorMode),
    Set("--webp-quality", V::Integer, &S::webpQuality),
    // Transform and adjustment
    Word("--rotation-type", &S::imageRotationType, "Simple turns by right angles only; advanced turns by any angle."),
    Enables(Set("--rotation", V::Integer, &S::imageRotation,
        "Rotates the picture by the angle in degrees, and turns rotation on."), &S::doImageRotation),
    Set("--rotation-back-color", V::Text, &S::imageRotationBackColor,
        "The colour (RRGGBB) of the corners a simple rotation by an angle other than a quarter turn uncovers; an "
        "advanced rotation mirrors the picture's edges there instead."),
    Help(Enables(Set("--width", V::Integer, &S::imageWidth, "Resizes to that width, and turns resizing on."),
                 &S::doImageResize),
         G::Advanced, 1, "NUM", "Set output image width"),
    Word("--width-unit", &S::imageWidthUnit, "What --width counts."),
    Help(Enables(Set("--height", V::Integer, &S::imageHeight, "Resizes to that height, and turns resizing on."),
                 &S::doImageResize),
         G::Advanced, 2, "NUM", "Set output image height"),
    Word("--height-unit", &S::imageHeightUnit, "What --height counts."),
    On("--keep-aspect-ratio", &S::keepAspectRatio, "Keeps the picture's proportions within the width and height."),
    Word("--resize-type", &S::imageResizeType, "Resize every picture, or only shrink the larger ones."),
    Word("--resize-algorithm", &S::imageResizeAlgorithm, "The resampling filter of a resize."),
    Help(On("--flip-horizontal", &S::doImageFlipHorizontal, "Mirrors the picture left to right."), G::Advanced, 4, {},
         "Flip output image horizontally"),
    Help(On("--flip-vertical", &S::doImageFlipVertical, "Mirrors the picture top to bottom."), G::Advanced, 5, {},
         "Flip output image vertically"),
    Help(Enables(Set("--brightness", V::Integer, &S::imageBrightness,
                     "Changes the brightness, and turns colour adjustment on."), &S::doImageColorCorrection),
         G::Advanced, 6, "NUM", "Set output image brightness, NUM = -100..100"),
    Help(Enables(Set("--contrast", V::Integer, &S::imageContrast,
                     "Changes the contrast, and turns colour adjustment on."), &S::doImageColorCorrection),
         G::Advanced, 7, "NUM", "Set output image contrast, NUM = -100..100"),
    Help(Enables(Set("--gamma", V::Fraction, &S::imageGamma,
                     "Gamma correction with a decimal point, and turns colour adjustment on."),
                 &S::doImageColorCorrection),
         G::Advanced, 8, "NUM", "Set output image gamma, NUM = 0.01..9.99"),
    Help(Enables(On("--invert", &S::imageInvert, "Inverts the colours, and turns colour adjustment on."),
                 &S::doImageColorCorrection),
         G::Advanced, 9, {}, "Invert output image"),
    Help(On("--greyscale", &S::doImageGreyscale, "Makes the picture grey."), G::Advanced, 10, {},
         "Greyscale output image"),
    Enables(Set("--threshold", V::Integer, &S::imageThreshold,
        "Makes the picture black and white at that level."), &S::doImageThreshold),
    Enables(Word("--dither", &S::imageDitherAlgorithm,
        "Dithers the picture to black and white with that pattern."), &S::doImageDither),
    // Frame
    Enables(Set("--fr-solid-left", V::Integer, &S::solidLeft,
        "A solid frame this many pixels wide on the left side."), &S::doFrame, FrameKind::Solid),
    Enables(Set("--fr-solid-right", V::Integer, &S::solidRight,
        "A solid frame this many pixels wide on the right side."), &S::doFrame, FrameKind::Solid),
    Enables(Set("--fr-solid-top", V::Integer, &S::solidTop,
        "A solid frame this many pixels high at the top."), &S::doFrame, FrameKind::Solid),
    Enables(Set("--fr-solid-bottom", V::Integer, &S::solidBottom,
        "A solid frame this many pixels high at the bottom."), &S::doFrame, FrameKind::Solid),
    Set("--fr-solid-left-color", V::Text, &S::solidLeftColor, "The colour (RRGGBB) of the frame's left side."),
    Set("--fr-solid-right-color", V::Text, &S::solidRightColor, "The colour (RRGGBB) of the frame's right side."),
    Set("--fr-solid-top-color", V::Text, &S::solidTopColor, "The colour (RRGGBB) of the frame's top."),
    Set("--fr-solid-bottom-color", V::Text, &S::solidBottomColor, "The colour (RRGGBB) of the frame's bottom."),
    // Profiles know the frame opacity under another name.
    Named(Set("--fr-solid-opacity", V::Integer, &S::solidOpacity,
        "The frame's opacity (profiles also take --wm-solid-opacity)."), "--wm-solid-opacity"),
    // Watermark
    Enables(Set("--wm-text", V::Text, &S::text,
                "A text watermark; %eol% starts a new line and the filename mask's tokens are filled in."),
            &S::doWatermark, WatermarkKind::Text),
    Set("--wm-font", V::Text, &S::font, "The watermark's font face."),
    Set("--wm-font-size", V::Integer, &S::fontSize, "The watermark's font size in points."),
    Set("--wm-font-leading", V::Integer, &S::fontLeading, "Pixels between the watermark's lines."),
    Set("--wm-font-color", V::Text, &S::fontColor, "The colour (RRGGBB) of the watermark's text."),
    Word("--wm-font-style", &S::fontStyle, "The style of the watermark's font."),
    Word("--wm-font-effect", &S::fontEffect, "A line under or through the watermark's text."),
    On("--wm-text-antialiasing", &S::textAntialiasing, "Draws the watermark's text with smooth edges."),
    Word("--wm-text-alignment", &S::textAlignment, "How the watermark's lines align."),
    Set("--wm-text-padding", V::Integer, &S::textPadding,
        "Pixels between the watermark's text and the edge of its box."),
    Set("--wm-text-opacity", V::Integer, &S::textOpacity, "The opacity of the watermark's text."),
    Set("--wm-back-color", V::Text, &S::backColor, "The colour (RRGGBB) of the box behind the watermark's text."),
    Set("--wm-back-opacity", V::Integer, &S::backOpacity, "The opacity of the box behind the watermark's text."),
    Word("--wm-text-boundary", &S::textBoundary, "Places the watermark inside the picture, or inside the frame too."),
    Word("--wm-text-position", &S::textPosition, "Where the text watermark goes."),
    Set("--wm-text-x-offset", V::Integer, &S::textXOffset,
        "Moves the text watermark right by that many pixels (left when negative)."),
    Set("--wm-text-y-offset", V::Integer, &S::textYOffset,
        "Moves the text watermark down by that many pixels (up when negative)."),
    Set("--wm-text-rotation", V::Integer, &S::textRotation, "Turns the text watermark by the angle in degrees."),
    Word("--wm-text-size", &S::textSize, "The text watermark keeps its own size."),
    Enables(Set("--wm-image", V::Text, &S::image,
        "A picture watermark (a PNG keeps its transparency)."), &S::doWatermark, WatermarkKind::Image),
    On("--wm-image-greyscale", &S::imageGreyscale, "Makes the picture watermark grey."),
    Set("--wm-image-opacity", V::Integer, &S::imageOpacity, "The picture watermark's opacity."),
    Word("--wm-image-boundary", &S::imageBoundary,
        "Places the picture watermark inside the picture, or inside the frame too."),
    Word("--wm-image-position", &S::imagePosition, "Where the picture watermark goes."),
    Set("--wm-image-x-offset", V::Integer, &S::imageXOffset,
        "Moves the picture watermark right by that many pixels (left when negative)."),
    Set("--wm-image-y-offset", V::Integer, &S::imageYOffset,
        "Moves the picture watermark down by that many pixels (up when negative)."),
    Set("--wm-image-rotation", V::Integer, &S::watermarkImageRotation,
        "Turns the picture watermark by the angle in degrees."),
    Word("--wm-image-size", &S::imageSize, "The picture watermark keeps its own size."),
    // Output naming
    Help(Set("--filename-mask", V::Text, &S::filenameMask,
             "The output names, built from tokens such as %filename%, %ext% and %n%."),
         G::Advanced, 3, "STR", "Define output filename format"),
    Word("--file-timestamp", &S::fileTimestamp,
        "The outputs' modification time: now, the input's, or the custom one."),
    Set("--file-timestamp-custom", V::Integer, &S::customTimestamp,
        "The custom modification time, in seconds since 1970."),
    On("--no-subfolders", &S::keepSubfolders, "Puts every output straight into the output folder.", 0),
    // Conversion
    Set("--threads", V::Count, &S::threads, "Converts on that many threads; 0 for one per core."),
    Set("--max-pixels", V::Count, &S::maxPixels,
        "The most pixels of a run-length encoded picture (268435456, 16384 x 16384, unless given); 0 for no limit."),
};

// The words of a keyword option: the value list of its setting.
KeywordTable WordsOf(const FieldMember& setting) {
  // The description of a field holds one of several kinds of value rule. When it is not a word
  // list, get_if gives null and the result is an empty table, which matches no word.
  const auto* words = std::get_if<KeywordTable>(&DescribedField(setting).values);
  return words ? *words : KeywordTable();
}

}  // namespace

// The entry must have a setting. The kind chooses both the reader and the type of store, so an
// entry's kind has to suit the type of its field. Count is the only kind that can be refused here;
// each other kind stores what its reader returns.
bool ApplyOptionSetting(const OptionEntry& entry, std::string_view text, Settings& settings) {
  const FieldMember& setting = *entry.setting;
  switch (entry.kind) {
    case ValueKind::Count: {
      const std::optional<int32_t> count = ReadOptionCount(text);
      const auto* range = std::get_if<ValueRange>(&DescribedField(setting).values);
      // A missing range means that any count which can be read is accepted. An outlying count is
      // refused and not clamped: with a range of 0 to 64, 65 returns false. The return comes
      // before the first write, so neither the setting nor the step's switch has changed.
      if (!count || (range && (*count < range->min || *count > range->max))) return false;
      SetFieldNumber(settings, setting, *count);
      break;
    }
    case ValueKind::Switch:
      // The text is ignored, because a switch takes its value from the table entry.
      SetFieldNumber(settings, setting, entry.switchValue);
      break;
    case ValueKind::Integer:
      SetFieldNumber(settings, setting, ReadOptionInteger(text));
      break;
    case ValueKind::Fraction:
      SetFieldReal(settings, setting, ReadOptionFraction(text));
      break;
    case ValueKind::Keyword:
      // The setting keeps the number that belongs to the word, looked up in the field's own value
      // list, so the table here needs no copy of the words.
      SetFieldNumber(settings, setting, KeywordToValue(WordsOf(setting), Trim(text)));
      break;
    case ValueKind::Text:
    case ValueKind::JobPath:
      // Text is stored untrimmed, so blanks at either end of a watermark text or filename mask are
      // kept.
      SetFieldString(settings, setting, std::string(text));
      break;
  }
  // Reached only once the value has been accepted. The step is switched on whatever the value is:
  // --rotation=0 still sets doImageRotation to 1.
  if (entry.enable) SetFieldNumber(settings, *entry.enable, entry.enableValue);
  return true;
}

namespace {

// The digits of `base` from `at` on, to the end: how many there are, or
// none when another character stands among them.
std::optional<size_t> DigitsToTheEnd(std::string_view text, size_t at, int base) {
  // Having no characters left gives a count of 0, not a failure, so callers that need a digit must
  // test for more than 0.
  size_t digits = 0;
  for (; at < text.size(); ++at, ++digits) {
    const int c = std::tolower(static_cast<unsigned char>(text[at]));
    // A character that is no digit at all is given the value `base`, so the single test below
    // refuses it together with digits too large for the base. In base 10, "a" becomes 10 and is
    // refused; in base 2, so is "2".
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : base;
    if (digit >= base) return std::nullopt;
  }
  return digits;
}

// Judges the form alone, not the size of the number. "-$1F" skips the sign, takes base 16 from the
// "$" and finds two digits, so it passes; "12abc" fails at the "a", and a lone "$" fails for want
// of digits.
bool IsWholeInteger(std::string_view text) {
  size_t at = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
  int base = 10;
  // The marker is read and stepped over in one expression, so the digit count starts behind it.
  // The bounds test comes first because the text may be empty or a sign alone.
  if (at < text.size() && (text[at] == '$' || text[at] == '%')) base = text[at++] == '$' ? 16 : 2;
  const std::optional<size_t> digits = DigitsToTheEnd(text, at, base);
  return digits && *digits > 0;
}

// Counts the digits on each side of the first point and wants at least one in total. "-.5" has 0
// and 1 and passes, "5." has 1 and 0 and passes, and "." has none and fails. A second point or an
// exponent letter counts as a foreign character, so "1.2.3" and "1e3" fail.
bool IsWholeFraction(std::string_view text) {
  const size_t at = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
  const size_t point = text.find('.', at);
  const std::string_view before = text.substr(at, point == std::string_view::npos ? std::string_view::npos : point - at);
  const std::optional<size_t> whole = DigitsToTheEnd(before, 0, 10);
  // A missing point counts as zero decimals, not as a failure, so that whole numbers such as "2"
  // pass.
  const std::optional<size_t> part =
      point == std::string_view::npos ? std::optional<size_t>(0) : DigitsToTheEnd(text, point + 1, 10);
  return whole && part && *whole + *part > 0;
}

}  // namespace

// Checks the text without storing anything. ApplyOptionSetting does not call it, so a caller that
// wants the strict rule has to ask here first.
bool IsWholeValue(const OptionEntry& entry, std::string_view text) {
  const std::string_view value = Trim(text, " \t");
  switch (entry.kind) {
    case ValueKind::Integer:
      return IsWholeInteger(value);
    case ValueKind::Fraction:
      return IsWholeFraction(value);
    case ValueKind::Count:
      // Only the form and the 32-bit limit are tested here. The setting's own range is tested in
      // ApplyOptionSetting, so its result must still be checked after this returns true.
      return ReadOptionCount(value).has_value();
    case ValueKind::Keyword: {
      const KeywordTable words = WordsOf(*entry.setting);
      // Only the given text is converted to upper case, so the words in the value lists must be
      // upper-case themselves to be found. An empty list refuses every text.
      return std::ranges::any_of(words, [&](const Keyword& word) { return word.word == ToUpper(value); });
    }
    case ValueKind::Switch:
    case ValueKind::Text:
    case ValueKind::JobPath:
      break;
  }
  return true;
}

std::string InvalidValueError(const OptionEntry& entry) {
  // Dropping two characters removes the leading dashes, so --jpg-quality gives "Invalid
  // jpg-quality value". This relies on a long name of at least two characters, as substr throws
  // when the start lies past the end.
  return "Invalid " + std::string(entry.longName.substr(2)) + " value";
}

// The span has the table's own order, which groups options by subject and is not the order of the
// help sheet.
std::span<const OptionEntry> OptionTable() { return kOptions; }

const OptionEntry* FindOption(std::string_view name) {
  // Options without a short name hold an empty one, so an empty name would otherwise match the
  // first of these, --profile.
  if (name.empty()) return nullptr;
  for (const OptionEntry& entry : kOptions) {
    // Only the table's side is converted here. A caller passing "--input" in lower case finds
    // nothing; it must pass "--INPUT".
    if (name == ToUpper(entry.shortName) || name == ToUpper(entry.longName)) return &entry;
  }
  return nullptr;
}

int32_t ReadOptionInteger(std::string_view text) { return ReadInteger(text, " \t", true); }

std::optional<int32_t> ReadOptionCount(std::string_view text) {
  const std::string_view digits = Trim(text, " \t");
  int32_t count = 0;
  // from_chars skips no blanks and accepts no plus sign, so after the trim "+5" is refused. It
  // reports a number beyond 32 bits, such as 2147483648, as an error instead of wrapping it.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  // The minus sign needs its own test because from_chars accepts one for a signed type, and "-0"
  // would pass as 0. Comparing `end` with the end of the text refuses "12abc", where reading stops
  // after two characters. The empty test must stay first, since front() needs a character.
  const bool whole = !digits.empty() && digits.front() != '-' && error == std::errc() &&
                     end == digits.data() + digits.size();
  return whole ? std::optional<int32_t>(count) : std::nullopt;
}

// Finds the end of the leading number by hand and converts only that part. For "-2.50x" the scan
// stops at the "x" with three digits counted, and "-2.50" gives -2.5; "1e5" stops at the "e" and
// gives 1.
double ReadOptionFraction(std::string_view text) {
  const std::string_view number = Trim(text, " \t");
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  size_t end = number.starts_with('+') || number.starts_with('-') ? 1 : 0;
  size_t digits = 0;
  for (; end < number.size() && isDigit(number[end]); ++end) ++digits;
  // The point is stepped over without being counted, so `digits` holds the digits of both sides
  // and a lone "." still counts as no number.
  if (end < number.size() && number[end] == '.') {
    for (++end; end < number.size() && isDigit(number[end]); ++end) ++digits;
  }
  // Covers an empty text, a lone sign or point, and words such as "inf", all of which leave the
  // count at 0.
  if (digits == 0) return 0;
  // The copy supplies the terminating null that strtod needs and a string view does not promise.
  // It also hides what follows the number, which strtod might otherwise read as an exponent or a
  // hexadecimal number.
  return std::strtod(std::string(number.substr(0, end)).c_str(), nullptr);
}

}  // namespace quillmark
