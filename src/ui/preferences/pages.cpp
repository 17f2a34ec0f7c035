/*
 * Describes the preferences window as constant tables, with no window code of its own. A row joins
 * a label key and a kind of control to a member of Settings; rows form pages directly or through
 * named panels. A second table says which rows or panels depend on the value of another setting.
 * The two functions at the end hand out views of these tables. Rows, dependencies and panels are
 * tied together by member pointers and panel keys, so a change in one table often needs its match
 * in another.
 */
#include "ui/preferences/pages.h"

namespace quillmark {
namespace {

using K = RowKind;
using S = Settings;

// One-entry lists such as this give a Number row a fixed unit, and the row then names no unit
// member.
constexpr std::string_view kPixels[] = {"Pixels"};
constexpr std::string_view kBytes[] = {"Bytes"};
constexpr std::string_view kPoints[] = {"Points"};
// A choice of unit is a setting in itself: the rows that use this list also name a unit member to
// hold it.
constexpr std::string_view kSizeUnits[] = {"Pixels", "Percent"};
constexpr std::string_view kUpdateRanges[] = {"Every day",      "Every week",     "Every month",
                                              "Every 3 months", "Every 6 months", "Never"};
constexpr std::string_view kIconSizes[] = {"Small", "Medium", "Large", "Extra Large", "Huge"};
constexpr std::string_view kDdsLoad[] = {"Auto", "BGRA", "RGBA"};
// Shared by the GIF, ICO and TIFF rows, each with a setting of its own, so a change to this list
// reaches all three formats.
constexpr std::string_view kFrameLoading[] = {"All Frames", "First Frame", "Middle Frame", "Last Frame",
                                              "Random Frame"};
constexpr std::string_view kRgbCmykLab[] = {"RGB", "CMYK", "LAB"};
constexpr std::string_view kRgbCmyk[] = {"RGB", "CMYK"};
// The order matters: counted from 0, RGB8 and RGB16 are 1 and 2, RGB48HS and RGB48 are 4 and 5,
// and the predicates further down compare with these numbers.
constexpr std::string_view kRawLoad[] = {"Auto", "RGB8", "RGB16", "RGB24", "RGB48HS", "RGB48"};
constexpr std::string_view kToneMapping[] = {"None", "Linear", "Adaptive Logarithmic", "DR Reduction",
                                             "Gradient Domain"};
// Serves both the BMP and the TGA compression rows.
constexpr std::string_view kNoneRle[] = {"None", "RLE"};
constexpr std::string_view kRle[] = {"RLE"};
constexpr std::string_view kColorTable[] = {"Auto", "Exact"};
constexpr std::string_view kExrCompression[] = {"None", "ZIP", "PIZ", "PXR24", "B44"};
constexpr std::string_view kChroma[] = {"None", "Low", "Medium", "High"};
constexpr std::string_view kJpegSaveAs[] = {"Baseline Standard", "Baseline Simple", "Baseline Optimized",
                                            "Progressive"};
constexpr std::string_view kPngCompression[] = {"None", "ZLIB1", "ZLIB6", "ZLIB9"};
constexpr std::string_view kTiffCompression[] = {"None",    "CCITTFAX3",    "CCITTFAX4", "PACKBITS", "DEFLATE",
                                                 "ADOBEDEFLATE", "LZW",   "JPEG",      "LOGLUV"};
constexpr std::string_view kRotationTypes[] = {"Simple Rotation", "Advanced Rotation"};
constexpr std::string_view kResizeTypes[] = {"All Images", "Large Images"};
constexpr std::string_view kResizeAlgorithms[] = {"Box", "Bilinear", "Bspline", "Bicubic", "Catmullrom", "Lanczos"};
constexpr std::string_view kDither[] = {"FS", "Bayer4", "Bayer8", "Bayer16", "Cluster6", "Cluster8", "Cluster16"};
// Frame Solid has to stay at position 1, counted from 0, since the dependency on doFrame tests for
// that number to show its panel.
constexpr std::string_view kFrameTypes[] = {"None", "Frame Solid"};
// The positions count here as well: 1 brings up the text panel, 2 the image panel, and 0 matches
// neither.
constexpr std::string_view kWatermarkTypes[] = {"None", "Watermark Text", "Watermark Image"};
constexpr std::string_view kFontStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
constexpr std::string_view kFontEffects[] = {"None", "Underline", "Strikeout"};
constexpr std::string_view kAlignments[] = {"Align Left", "Align Center", "Align Right"};
constexpr std::string_view kBoundaries[] = {"Bound Image", "Bound Frame"};
// Runs row by row from the top left, so that, counted from 0, the centre is 4 and the bottom right
// 8. Both kinds of watermark use it.
constexpr std::string_view kPositions[] = {"Top-Left",    "Top-Center",    "Top-Right",
                                           "Middle-Left", "Middle-Center", "Middle-Right",
                                           "Bottom-Left", "Bottom-Center", "Bottom-Right"};
constexpr std::string_view kSizes[] = {"Fixed"};
// Custom is number 2 counted from 0, the value that enables the Custom Timestamp row.
constexpr std::string_view kTimestamps[] = {"Current", "Original", "Custom"};
// With the first choice, RunMainWindow empties the recent output folders before it saves the
// settings.
constexpr std::string_view kFolderHistory[] = {"Clean On Exit", "Keep Folders"};

// Designated initialisers must follow the order in which RowSpec declares its members; a member
// left out keeps its default.
constexpr RowSpec kGeneral[] = {
    {.labelKey = "Language", .kind = K::Language, .field = &S::language},
    {.labelKey = "Check for Updates", .kind = K::Choice, .field = &S::updateRange, .entries = kUpdateRanges},
    {.labelKey = "Save window position", .kind = K::Switch, .field = &S::saveWindowPosition},
};
constexpr RowSpec kInterface[] = {
    {.labelKey = "UI Theme", .kind = K::Theme, .field = &S::uiTheme},
    {.labelKey = "UI Size", .kind = K::Choice, .field = &S::uiSize, .entries = kIconSizes},
};
constexpr RowSpec kInput[] = {{.labelKey = "Input Format", .kind = K::FormatChoice, .field = &S::inputFormat}};
constexpr RowSpec kDdsInput[] = {{.labelKey = "Load As", .kind = K::Choice, .field = &S::ddsLoadAs, .entries = kDdsLoad}};
constexpr RowSpec kGifInput[] = {{.labelKey = "Frame Loading", .kind = K::Choice, .field = &S::gifFrameLoading, .entries = kFrameLoading}};
constexpr RowSpec kIcoInput[] = {{.labelKey = "Frame Loading", .kind = K::Choice, .field = &S::icoFrameLoading, .entries = kFrameLoading}};
constexpr RowSpec kPsdInput[] = {{.labelKey = "Color Mode", .kind = K::Choice, .field = &S::psdColorMode, .entries = kRgbCmykLab}};
// Not all of these rows apply at once: the three sizes and the tone mapping depend on Load As
// through two separate entries in kDependencies.
constexpr RowSpec kRawInput[] = {
    {.labelKey = "Load As", .kind = K::Choice, .field = &S::rawLoadAs, .entries = kRawLoad},
    {.labelKey = "Header Size", .kind = K::Number, .field = &S::rawHeaderSize, .entries = kBytes},
    {.labelKey = "Image Width", .kind = K::Number, .field = &S::rawImageWidth, .entries = kPixels},
    {.labelKey = "Image Height", .kind = K::Number, .field = &S::rawImageHeight, .entries = kPixels},
    {.labelKey = "Tone Mapping", .kind = K::Choice, .field = &S::rawToneMapping, .entries = kToneMapping},
};
constexpr RowSpec kTiffInput[] = {{.labelKey = "Frame Loading", .kind = K::Choice, .field = &S::tiffFrameLoading, .entries = kFrameLoading}};
// Only formats with options of their own have a panel. No entry in kDependencies switches these
// panels, unlike those for frames and watermarks; their page has the kind InputFormats instead.
constexpr PanelSpec kInputPanels[] = {{"dds", kDdsInput}, {"gif", kGifInput}, {"ico", kIcoInput},
                                      {"psd", kPsdInput}, {"raw", kRawInput}, {"tiff", kTiffInput}};

constexpr RowSpec kOutput[] = {{.labelKey = "Output Format", .kind = K::FormatChoice, .field = &S::outputFormat}};
constexpr RowSpec kBmpOutput[] = {
    {.labelKey = "Compression", .kind = K::Choice, .field = &S::bmpCompression, .entries = kNoneRle},
    {.labelKey = "Color Table", .kind = K::Choice, .field = &S::bmpColorTable, .entries = kColorTable},
};
constexpr RowSpec kExrOutput[] = {{.labelKey = "Compression", .kind = K::Choice, .field = &S::exrCompression, .entries = kExrCompression}};
constexpr RowSpec kJpgOutput[] = {
    {.labelKey = "Image Quality", .kind = K::Slider, .field = &S::jpgQuality},
    {.labelKey = "Chroma Subsampling", .kind = K::Choice, .field = &S::jpgChroma, .entries = kChroma},
    {.labelKey = "Save As", .kind = K::Choice, .field = &S::jpgSaveAs, .entries = kJpegSaveAs},
};
// Has no field: there is a single entry to show and no setting behind it.
constexpr RowSpec kPcxOutput[] = {{.labelKey = "Compression", .kind = K::Choice, .entries = kRle}};
constexpr RowSpec kPngOutput[] = {
    {.labelKey = "Compression", .kind = K::Choice, .field = &S::pngCompression, .entries = kPngCompression},
    {.labelKey = "Interlaced", .kind = K::Switch, .field = &S::pngInterlaced},
};
constexpr RowSpec kTgaOutput[] = {{.labelKey = "Compression", .kind = K::Choice, .field = &S::tgaCompression, .entries = kNoneRle}};
constexpr RowSpec kTiffOutput[] = {
    {.labelKey = "Compression", .kind = K::Choice, .field = &S::tiffCompression, .entries = kTiffCompression},
    {.labelKey = "Color Mode", .kind = K::Choice, .field = &S::tiffColorMode, .entries = kRgbCmyk},
};
constexpr RowSpec kWebpOutput[] = {{.labelKey = "Image Quality", .kind = K::Slider, .field = &S::webpQuality}};
// Works as kInputPanels does, for the page of kind OutputFormats. A new output format with options
// needs its rows and an entry here.
constexpr PanelSpec kOutputPanels[] = {{"bmp", kBmpOutput}, {"exr", kExrOutput}, {"jpg", kJpgOutput},
                                       {"pcx", kPcxOutput}, {"png", kPngOutput}, {"tga", kTgaOutput},
                                       {"tiff", kTiffOutput}, {"webp", kWebpOutput}};

// Two of these switches govern the rows below them: rotation its next three, resizing its next
// five. The flips stand alone. The members beginning with "image" here concern the converted
// picture.
constexpr RowSpec kTransform[] = {
    {.labelKey = "Image Rotation", .kind = K::Switch, .field = &S::doImageRotation},
    {.labelKey = "Rotation Type", .kind = K::Choice, .field = &S::imageRotationType, .entries = kRotationTypes},
    {.labelKey = "Rotation Angle", .kind = K::Slider, .field = &S::imageRotation},
    {.labelKey = "Background Color", .kind = K::Colour, .field = &S::imageRotationBackColor},
    {.labelKey = "Image Resize", .kind = K::Switch, .field = &S::doImageResize},
    {.labelKey = "Image Width", .kind = K::Number, .field = &S::imageWidth, .entries = kSizeUnits, .unit = &S::imageWidthUnit},
    {.labelKey = "Image Height", .kind = K::Number, .field = &S::imageHeight, .entries = kSizeUnits, .unit = &S::imageHeightUnit},
    {.labelKey = "Keep Aspect Ratio", .kind = K::Switch, .field = &S::keepAspectRatio},
    {.labelKey = "Resize Type", .kind = K::Choice, .field = &S::imageResizeType, .entries = kResizeTypes},
    {.labelKey = "Resize Algorithm", .kind = K::Choice, .field = &S::imageResizeAlgorithm, .entries = kResizeAlgorithms},
    {.labelKey = "Image Flip Horizontal", .kind = K::Switch, .field = &S::doImageFlipHorizontal},
    {.labelKey = "Image Flip Vertical", .kind = K::Switch, .field = &S::doImageFlipVertical},
};
// Threshold and dither each pair a switch with a row for its detail. The switch's member begins
// with "do", so doImageThreshold turns the step on while imageThreshold holds its level.
constexpr RowSpec kAdjustment[] = {
    {.labelKey = "Image Brightness", .kind = K::Slider, .field = &S::imageBrightness},
    {.labelKey = "Image Contrast", .kind = K::Slider, .field = &S::imageContrast},
    {.labelKey = "Image Gamma", .kind = K::Gamma, .field = &S::imageGamma},
    {.labelKey = "Image Invert", .kind = K::Switch, .field = &S::imageInvert},
    {.labelKey = "Image Greyscale", .kind = K::Switch, .field = &S::doImageGreyscale},
    {.labelKey = "Image Threshold", .kind = K::Switch, .field = &S::doImageThreshold},
    {.labelKey = "Threshold Level", .kind = K::Slider, .field = &S::imageThreshold},
    {.labelKey = "Image Dither", .kind = K::Switch, .field = &S::doImageDither},
    {.labelKey = "Dither Algorithm", .kind = K::Choice, .field = &S::imageDitherAlgorithm, .entries = kDither},
};
constexpr RowSpec kFrame[] = {{.labelKey = "Frame Type", .kind = K::Choice, .field = &S::doFrame, .entries = kFrameTypes}};
// Each side has its own width and its own colour, while one opacity serves the whole frame.
constexpr RowSpec kSolidFrame[] = {
    {.labelKey = "Left", .kind = K::Number, .field = &S::solidLeft, .entries = kPixels},
    {.labelKey = "Right", .kind = K::Number, .field = &S::solidRight, .entries = kPixels},
    {.labelKey = "Top", .kind = K::Number, .field = &S::solidTop, .entries = kPixels},
    {.labelKey = "Bottom", .kind = K::Number, .field = &S::solidBottom, .entries = kPixels},
    {.labelKey = "Left Color", .kind = K::Colour, .field = &S::solidLeftColor},
    {.labelKey = "Right Color", .kind = K::Colour, .field = &S::solidRightColor},
    {.labelKey = "Top Color", .kind = K::Colour, .field = &S::solidTopColor},
    {.labelKey = "Bottom Color", .kind = K::Colour, .field = &S::solidBottomColor},
    {.labelKey = "Opacity", .kind = K::Slider, .field = &S::solidOpacity},
};
// The key is the same constant that the doFrame dependency names; with differing keys the choice
// of frame could not be matched to its panel.
constexpr PanelSpec kFramePanels[] = {{kFrameSolidPanel, kSolidFrame}};
constexpr RowSpec kWatermark[] = {{.labelKey = "Watermark Type", .kind = K::Choice, .field = &S::doWatermark, .entries = kWatermarkTypes}};
// The two colour rows name a list member besides their field: the field holds the colour in use,
// the list a set of colours kept in the settings.
constexpr RowSpec kTextWatermark[] = {
    {.labelKey = "Text", .kind = K::Text, .field = &S::text},
    {.labelKey = "Font", .kind = K::Font, .field = &S::font},
    {.labelKey = "Font Size", .kind = K::Number, .field = &S::fontSize, .entries = kPoints},
    {.labelKey = "Font Leading", .kind = K::Number, .field = &S::fontLeading, .entries = kPixels},
    {.labelKey = "Font Color", .kind = K::ColourList, .field = &S::fontColor, .list = &S::fontColors},
    {.labelKey = "Font Style", .kind = K::Choice, .field = &S::fontStyle, .entries = kFontStyles},
    {.labelKey = "Font Effect", .kind = K::Choice, .field = &S::fontEffect, .entries = kFontEffects},
    {.labelKey = "Antialiasing", .kind = K::Switch, .field = &S::textAntialiasing},
    {.labelKey = "Text Alignment", .kind = K::Choice, .field = &S::textAlignment, .entries = kAlignments},
    {.labelKey = "Text Padding", .kind = K::Number, .field = &S::textPadding, .entries = kPixels},
    {.labelKey = "Text Opacity", .kind = K::Slider, .field = &S::textOpacity},
    {.labelKey = "Background Color", .kind = K::ColourList, .field = &S::backColor, .list = &S::backColors},
    {.labelKey = "Background Opacity", .kind = K::Slider, .field = &S::backOpacity},
    {.labelKey = "Boundary", .kind = K::Choice, .field = &S::textBoundary, .entries = kBoundaries},
    {.labelKey = "Position", .kind = K::Choice, .field = &S::textPosition, .entries = kPositions},
    {.labelKey = "X-Offset", .kind = K::Number, .field = &S::textXOffset, .entries = kPixels},
    {.labelKey = "Y-Offset", .kind = K::Number, .field = &S::textYOffset, .entries = kPixels},
    {.labelKey = "Rotation Angle", .kind = K::Slider, .field = &S::textRotation},
    {.labelKey = "Size", .kind = K::Choice, .field = &S::textSize, .entries = kSizes},
    {.labelKey = "Scale", .kind = K::Slider, .field = &S::textScale},
};
// Here "image" in a member name means the watermark's picture: imageGreyscale belongs to the
// watermark, while doImageGreyscale on the Adjustment page belongs to the converted picture. The
// rotation is watermarkImageRotation because imageRotation is already taken by the Transform page.
constexpr RowSpec kImageWatermark[] = {
    {.labelKey = "Image", .kind = K::File, .field = &S::image},
    {.labelKey = "Image Greyscale", .kind = K::Switch, .field = &S::imageGreyscale},
    {.labelKey = "Opacity", .kind = K::Slider, .field = &S::imageOpacity},
    {.labelKey = "Boundary", .kind = K::Choice, .field = &S::imageBoundary, .entries = kBoundaries},
    {.labelKey = "Position", .kind = K::Choice, .field = &S::imagePosition, .entries = kPositions},
    {.labelKey = "X-Offset", .kind = K::Number, .field = &S::imageXOffset, .entries = kPixels},
    {.labelKey = "Y-Offset", .kind = K::Number, .field = &S::imageYOffset, .entries = kPixels},
    {.labelKey = "Rotation Angle", .kind = K::Slider, .field = &S::watermarkImageRotation},
    {.labelKey = "Size", .kind = K::Choice, .field = &S::imageSize, .entries = kSizes},
    {.labelKey = "Scale", .kind = K::Slider, .field = &S::imageScale},
};
// The two panels exclude each other, since their dependencies test doWatermark for different
// values.
constexpr PanelSpec kWatermarkPanels[] = {{kWatermarkTextPanel, kTextWatermark},
                                          {kWatermarkImagePanel, kImageWatermark}};
constexpr RowSpec kAdvanced[] = {
    {.labelKey = "Filename Mask", .kind = K::Text, .field = &S::filenameMask},
    {.labelKey = "File Timestamp", .kind = K::Choice, .field = &S::fileTimestamp, .entries = kTimestamps},
    {.labelKey = "Custom Timestamp", .kind = K::Date, .field = &S::customTimestamp},
    {.labelKey = "Out Folders History", .kind = K::Choice, .field = &S::outFoldersHistory, .entries = kFolderHistory},
    {.labelKey = "Out Folders Number", .kind = K::Slider, .field = &S::outFoldersNumber},
    {.labelKey = "Keep Subfolders", .kind = K::Switch, .field = &S::keepSubfolders},
};

// The predicates receive the controlling setting as a number, so a switch counts as on for
// anything but 0.
bool Checked(int value) { return value != 0; }
bool First(int value) { return value == 1; }
bool Second(int value) { return value == 2; }
// Fits rawLoadAs alone, as the numbers are positions in kRawLoad: 1 is RGB8 and 2 is RGB16.
bool Eight16Bit(int value) { return value == 1 || value == 2; }
// Here 4 is RGB48HS and 5 is RGB48. The value 3, RGB24, satisfies neither this predicate nor the
// one above.
bool FortyEightBit(int value) { return value == 4 || value == 5; }

// Lists like this name rows by the setting they edit, so a member here must also be the field of a
// row on a page.
constexpr FieldMember kRawSizes[] = {&S::rawHeaderSize, &S::rawImageWidth, &S::rawImageHeight};
constexpr FieldMember kRawTones[] = {&S::rawToneMapping};
// The background colour follows the rotation switch alone, whichever rotation type is chosen.
constexpr FieldMember kRotation[] = {&S::imageRotationType, &S::imageRotation, &S::imageRotationBackColor};
// The unit members are left out because each unit belongs to the same row as its width or height.
constexpr FieldMember kResize[] = {&S::imageWidth, &S::imageHeight, &S::keepAspectRatio, &S::imageResizeType,
                                   &S::imageResizeAlgorithm};
constexpr FieldMember kThreshold[] = {&S::imageThreshold};
constexpr FieldMember kDitherAlgorithm[] = {&S::imageDitherAlgorithm};
constexpr FieldMember kTextScale[] = {&S::textScale};
constexpr FieldMember kImageScale[] = {&S::imageScale};
constexpr FieldMember kCustomTimestamp[] = {&S::customTimestamp};

using E = RowEffect;

// Each entry reads: when the first setting passes the test, the effect applies to the listed
// fields or to the named panel. Entries with ShowPanel leave the field list empty and give a key;
// the others leave out the key. With rawLoadAs at 2, for instance, the first entry holds and the
// second does not, so the size rows are enabled and the tone mapping is not.
const RowDependency kDependencies[] = {
    {&S::rawLoadAs, Eight16Bit, E::Enable, kRawSizes},
    {&S::rawLoadAs, FortyEightBit, E::Enable, kRawTones},
    {&S::doImageRotation, Checked, E::Enable, kRotation},
    {&S::doImageResize, Checked, E::Enable, kResize},
    {&S::doImageThreshold, Checked, E::Enable, kThreshold},
    {&S::doImageDither, Checked, E::Enable, kDitherAlgorithm},
    {&S::doFrame, First, E::ShowPanel, {}, kFrameSolidPanel},
    {&S::doWatermark, First, E::ShowPanel, {}, kWatermarkTextPanel},
    {&S::doWatermark, Second, E::ShowPanel, {}, kWatermarkImagePanel},
    {&S::textSize, First, E::Show, kTextScale},
    {&S::imageSize, First, E::Show, kImageScale},
    {&S::fileTimestamp, Second, E::Enable, kCustomTimestamp},
};

// The last two members are the page's own rows and its panels; an empty pair of braces means no
// panels. Scrolled pages are the long flat ones, with 12 and 9 rows, while no Plain page has more
// than 6. Frame and Watermark keep a single row of their own, the choice that decides which panel
// is shown.
constexpr PageSpec kPages[] = {
    {"General", "Preferences", PageKind::Plain, kGeneral, {}},
    {"Interface", "New", PageKind::Plain, kInterface, {}},
    {"Input", "InFiles", PageKind::InputFormats, kInput, kInputPanels},
    {"Output", "OutFormat", PageKind::OutputFormats, kOutput, kOutputPanels},
    {"Transform", "Convert", PageKind::Scrolled, kTransform, {}},
    {"Adjustment", "CustomConverter", PageKind::Scrolled, kAdjustment, {}},
    {"Frame", "SelectAll", PageKind::Panels, kFrame, kFramePanels},
    {"Watermark", "Add", PageKind::Panels, kWatermark, kWatermarkPanels},
    {"Advanced", "Help", PageKind::Plain, kAdvanced, {}},
};

}  // namespace

// The view refers to a table with static storage, so callers may keep it as long as the program
// runs.
std::span<const PageSpec> PreferencePages() { return kPages; }

// Covers all pages in one list; an entry does not say which page its rows are on, only which
// settings they edit.
std::span<const RowDependency> RowDependencies() { return kDependencies; }

}  // namespace quillmark
