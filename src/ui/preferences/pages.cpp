#include "ui/preferences/pages.h"

namespace quillmark {
namespace {

using K = RowKind;

constexpr std::string_view kPixels[] = {"Pixels"};
constexpr std::string_view kBytes[] = {"Bytes"};
constexpr std::string_view kPoints[] = {"Points"};
constexpr std::string_view kSizeUnits[] = {"Pixels", "Percent"};
constexpr std::string_view kUpdateRanges[] = {"Every day",      "Every week",     "Every month",
                                              "Every 3 months", "Every 6 months", "Never"};
constexpr std::string_view kIconSizes[] = {"Small", "Medium", "Large", "Extra Large", "Huge"};
constexpr std::string_view kDdsLoad[] = {"Auto", "BGRA", "RGBA"};
constexpr std::string_view kFrameLoading[] = {"All Frames", "First Frame", "Middle Frame", "Last Frame",
                                              "Random Frame"};
constexpr std::string_view kRgbCmykLab[] = {"RGB", "CMYK", "LAB"};
constexpr std::string_view kRgbCmyk[] = {"RGB", "CMYK"};
constexpr std::string_view kRawLoad[] = {"Auto", "RGB8", "RGB16", "RGB24", "RGB48HS", "RGB48"};
constexpr std::string_view kToneMapping[] = {"None", "Linear", "Adaptive Logarithmic", "DR Reduction",
                                             "Gradient Domain"};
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
constexpr std::string_view kFrameTypes[] = {"None", "Frame Solid"};
constexpr std::string_view kWatermarkTypes[] = {"None", "Watermark Text", "Watermark Image"};
constexpr std::string_view kFontStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};
constexpr std::string_view kFontEffects[] = {"None", "Underline", "Strikeout"};
constexpr std::string_view kAlignments[] = {"Align Left", "Align Center", "Align Right"};
constexpr std::string_view kBoundaries[] = {"Bound Image", "Bound Frame"};
constexpr std::string_view kPositions[] = {"Top-Left",    "Top-Center",    "Top-Right",
                                           "Middle-Left", "Middle-Center", "Middle-Right",
                                           "Bottom-Left", "Bottom-Center", "Bottom-Right"};
constexpr std::string_view kSizes[] = {"Fixed"};
constexpr std::string_view kTimestamps[] = {"Current", "Original", "Custom"};
constexpr std::string_view kFolderHistory[] = {"Clean On Exit", "Keep Folders"};

constexpr RowSpec kGeneral[] = {
    {"Language", K::Language, "Language"},
    {"Check for Updates", K::Choice, "Update Range", {}, kUpdateRanges},
    {"Save window position", K::Switch, "Save Window Position"},
};
constexpr RowSpec kInterface[] = {
    {"UI Theme", K::Theme, "UI Theme"},
    {"UI Size", K::Choice, "UI Size", {}, kIconSizes},
};
constexpr RowSpec kInput[] = {{"Input Format", K::FormatChoice, "Format", "Input"}};
constexpr RowSpec kDdsInput[] = {{"Load As", K::Choice, "DDS Load As", {}, kDdsLoad}};
constexpr RowSpec kGifInput[] = {{"Frame Loading", K::Choice, "GIF Frame Loading", {}, kFrameLoading}};
constexpr RowSpec kIcoInput[] = {{"Frame Loading", K::Choice, "ICO Frame Loading", {}, kFrameLoading}};
constexpr RowSpec kPsdInput[] = {{"Color Mode", K::Choice, "PSD Color Mode", {}, kRgbCmykLab}};
constexpr RowSpec kRawInput[] = {
    {"Load As", K::Choice, "RAW Load As", {}, kRawLoad},
    {"Header Size", K::Number, "RAW Header Size", {}, kBytes},
    {"Image Width", K::Number, "RAW Image Width", {}, kPixels},
    {"Image Height", K::Number, "RAW Image Height", {}, kPixels},
    {"Tone Mapping", K::Choice, "RAW Tone Mapping", {}, kToneMapping},
};
constexpr RowSpec kTiffInput[] = {{"Frame Loading", K::Choice, "TIFF Frame Loading", {}, kFrameLoading}};
constexpr PanelSpec kInputPanels[] = {{"dds", kDdsInput}, {"gif", kGifInput}, {"ico", kIcoInput},
                                      {"psd", kPsdInput}, {"raw", kRawInput}, {"tiff", kTiffInput}};

constexpr RowSpec kOutput[] = {{"Output Format", K::FormatChoice, "Format", "Output"}};
constexpr RowSpec kBmpOutput[] = {
    {"Compression", K::Choice, "BMP Compression", {}, kNoneRle},
    {"Color Table", K::Choice, "BMP Color Table", {}, kColorTable},
};
constexpr RowSpec kExrOutput[] = {{"Compression", K::Choice, "EXR Compression", {}, kExrCompression}};
constexpr RowSpec kJpgOutput[] = {
    {"Image Quality", K::Slider, "JPG Quality"},
    {"Chroma Subsampling", K::Choice, "JPG Chroma", {}, kChroma},
    {"Save As", K::Choice, "JPG Save As", {}, kJpegSaveAs},
};
constexpr RowSpec kPcxOutput[] = {{"Compression", K::Choice, {}, {}, kRle}};
constexpr RowSpec kPngOutput[] = {
    {"Compression", K::Choice, "PNG Compression", {}, kPngCompression},
    {"Interlaced", K::Switch, "PNG Interlaced"},
};
constexpr RowSpec kTgaOutput[] = {{"Compression", K::Choice, "TGA Compression", {}, kNoneRle}};
constexpr RowSpec kTiffOutput[] = {
    {"Compression", K::Choice, "TIFF Compression", {}, kTiffCompression},
    {"Color Mode", K::Choice, "TIFF Color Mode", {}, kRgbCmyk},
};
constexpr RowSpec kWebpOutput[] = {{"Image Quality", K::Slider, "WEBP Quality"}};
constexpr PanelSpec kOutputPanels[] = {{"bmp", kBmpOutput}, {"exr", kExrOutput}, {"jpg", kJpgOutput},
                                       {"pcx", kPcxOutput}, {"png", kPngOutput}, {"tga", kTgaOutput},
                                       {"tiff", kTiffOutput}, {"webp", kWebpOutput}};

constexpr RowSpec kTransform[] = {
    {"Image Rotation", K::Switch, "Do Image Rotation"},
    {"Rotation Type", K::Choice, "Image Rotation Type", {}, kRotationTypes},
    {"Rotation Angle", K::Slider, "Image Rotation", "Transform"},
    {"Background Color", K::Colour, "Image Rotation Back Color"},
    {"Image Resize", K::Switch, "Do Image Resize"},
    {"Image Width", K::Number, "Image Width", {}, kSizeUnits, "Image Width Unit"},
    {"Image Height", K::Number, "Image Height", {}, kSizeUnits, "Image Height Unit"},
    {"Keep Aspect Ratio", K::Switch, "Keep Aspect Ratio"},
    {"Resize Type", K::Choice, "Image Resize Type", {}, kResizeTypes},
    {"Resize Algorithm", K::Choice, "Image Resize Algorithm", {}, kResizeAlgorithms},
    {"Image Flip Horizontal", K::Switch, "Do Image Flip Horizontal"},
    {"Image Flip Vertical", K::Switch, "Do Image Flip Vertical"},
};
constexpr RowSpec kAdjustment[] = {
    {"Image Brightness", K::Slider, "Image Brightness"},
    {"Image Contrast", K::Slider, "Image Contrast"},
    {"Image Gamma", K::Gamma, "Image Gamma"},
    {"Image Invert", K::Switch, "Image Invert"},
    {"Image Greyscale", K::Switch, "Do Image Greyscale"},
    {"Image Threshold", K::Switch, "Do Image Threshold"},
    {"Threshold Level", K::Slider, "Image Threshold"},
    {"Image Dither", K::Switch, "Do Image Dither"},
    {"Dither Algorithm", K::Choice, "Image Dither Algorithm", {}, kDither},
};
constexpr RowSpec kFrame[] = {{"Frame Type", K::Choice, "Do Frame", {}, kFrameTypes}};
constexpr RowSpec kSolidFrame[] = {
    {"Left", K::Number, "Solid Left", {}, kPixels},
    {"Right", K::Number, "Solid Right", {}, kPixels},
    {"Top", K::Number, "Solid Top", {}, kPixels},
    {"Bottom", K::Number, "Solid Bottom", {}, kPixels},
    {"Left Color", K::Colour, "Solid Left Color"},
    {"Right Color", K::Colour, "Solid Right Color"},
    {"Top Color", K::Colour, "Solid Top Color"},
    {"Bottom Color", K::Colour, "Solid Bottom Color"},
    {"Opacity", K::Slider, "Solid Opacity"},
};
constexpr PanelSpec kFramePanels[] = {{kFrameSolidPanel, kSolidFrame}};
constexpr RowSpec kWatermark[] = {{"Watermark Type", K::Choice, "Do Watermark", {}, kWatermarkTypes}};
constexpr RowSpec kTextWatermark[] = {
    {"Text", K::Text, "Text"},
    {"Font", K::Font, "Font"},
    {"Font Size", K::Number, "Font Size", {}, kPoints},
    {"Font Leading", K::Number, "Font Leading", {}, kPixels},
    {"Font Color", K::ColourList, "Font Color", {}, {}, {}, "Font Colors"},
    {"Font Style", K::Choice, "Font Style", {}, kFontStyles},
    {"Font Effect", K::Choice, "Font Effect", {}, kFontEffects},
    {"Antialiasing", K::Switch, "Text Antialiasing"},
    {"Text Alignment", K::Choice, "Text Alignment", {}, kAlignments},
    {"Text Padding", K::Number, "Text Padding", {}, kPixels},
    {"Text Opacity", K::Slider, "Text Opacity"},
    {"Background Color", K::ColourList, "Back Color", {}, {}, {}, "Back Colors"},
    {"Background Opacity", K::Slider, "Back Opacity"},
    {"Boundary", K::Choice, "Text Boundary", {}, kBoundaries},
    {"Position", K::Choice, "Text Position", {}, kPositions},
    {"X-Offset", K::Number, "Text X Offset", {}, kPixels},
    {"Y-Offset", K::Number, "Text Y Offset", {}, kPixels},
    {"Rotation Angle", K::Slider, "Text Rotation"},
    {"Size", K::Choice, "Text Size", {}, kSizes},
    {"Scale", K::Slider, "Text Scale"},
};
constexpr RowSpec kImageWatermark[] = {
    {"Image", K::File, "Image", "Watermark"},
    {"Image Greyscale", K::Switch, "Image Greyscale"},
    {"Opacity", K::Slider, "Image Opacity"},
    {"Boundary", K::Choice, "Image Boundary", {}, kBoundaries},
    {"Position", K::Choice, "Image Position", {}, kPositions},
    {"X-Offset", K::Number, "Image X Offset", {}, kPixels},
    {"Y-Offset", K::Number, "Image Y Offset", {}, kPixels},
    {"Rotation Angle", K::Slider, "Image Rotation", "Watermark"},
    {"Size", K::Choice, "Image Size", {}, kSizes},
    {"Scale", K::Slider, "Image Scale"},
};
constexpr PanelSpec kWatermarkPanels[] = {{kWatermarkTextPanel, kTextWatermark},
                                          {kWatermarkImagePanel, kImageWatermark}};
constexpr RowSpec kAdvanced[] = {
    {"Filename Mask", K::Text, "Filename Mask"},
    {"File Timestamp", K::Choice, "File Timestamp", {}, kTimestamps},
    {"Custom Timestamp", K::Date, "Custom Timestamp"},
    {"Out Folders History", K::Choice, "Out Folders History", {}, kFolderHistory},
    {"Out Folders Number", K::Slider, "Out Folders Number"},
    {"Keep Subfolders", K::Switch, "Keep Subfolders"},
};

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

std::span<const PageSpec> PreferencePages() { return kPages; }

}  // namespace quillmark
