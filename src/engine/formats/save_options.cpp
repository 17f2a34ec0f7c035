/*
 * Turns the settings into what a writer of each output format takes. A table pairs an extension
 * with a function that works out its FreeImage flags, and SaveOptionsFor runs the one that
 * matches. For "jpg" it also fills the encoder's own options; both come from JpegOptionsOf, so the
 * two forms agree.
 */
#include "engine/formats/save_options.h"

#include <functional>

#include "engine/formats/freeimage.h"

namespace quillmark {
namespace {

// The flag of the choice, from a table by the choice's number; 0 for a
// number of no name.
template <size_t N, typename Choice>
int Pick(const int (&table)[N], Choice choice) {
  const int index = ChoiceIndex(choice);
  // The table must follow the numbering of the choice's enum. With four entries, index 3 gives the
  // last one, while -1 or 4 gives 0, which adds nothing when flags are joined with OR.
  return index >= 0 && index < static_cast<int>(N) ? table[index] : 0;
}

JpegOptions JpegOptionsOf(const Settings& settings) {
  return {settings.jpgQuality, settings.jpgChroma, settings.jpgSaveAs};
}

struct FormatFlags {
  std::string_view extension;
  std::function<int(const Settings&)> flags;
};

const FormatFlags kSaveFlags[] = {
    {"bmp", [](const Settings& s) { return s.bmpCompression == BmpCompression::Rle ? BMP_SAVE_RLE : 0; }},
    {"exr",
     [](const Settings& s) {
       return Pick({EXR_NONE, EXR_ZIP, EXR_PIZ, EXR_PXR24, EXR_B44}, s.exrCompression);
     }},
    {"jpg", [](const Settings& s) { return JpegSaveFlags(JpegOptionsOf(s)); }},
    {"jxr", [](const Settings&) { return JXR_LOSSLESS; }},
    {"png",
     [](const Settings& s) {
       const int level = Pick({PNG_Z_NO_COMPRESSION, PNG_Z_BEST_SPEED, PNG_Z_DEFAULT_COMPRESSION,
                               PNG_Z_BEST_COMPRESSION},
                              s.pngCompression);
       return level | (s.pngInterlaced ? PNG_INTERLACED : 0);
     }},
    {"tga", [](const Settings& s) { return s.tgaCompression == TgaCompression::Rle ? TARGA_SAVE_RLE : 0; }},
    {"tiff",
     [](const Settings& s) {
       const int compression =
           Pick({TIFF_NONE, TIFF_CCITTFAX3, TIFF_CCITTFAX4, TIFF_PACKBITS, TIFF_DEFLATE,
                 TIFF_ADOBE_DEFLATE, TIFF_LZW, TIFF_JPEG, TIFF_LOGLUV},
                s.tiffCompression);
       return compression | (s.tiffColorMode == ColorMode::Cmyk ? TIFF_CMYK : 0);
     }},
    {"webp", [](const Settings& s) { return s.webpQuality == 100 ? WEBP_LOSSLESS : s.webpQuality; }},
};

}  // namespace

SaveOptions SaveOptionsFor(const Settings& settings, std::string_view extension) {
  SaveOptions options;
  if (extension == "jpg") options.jpeg = JpegOptionsOf(settings);
  // The match is exact, in lower case and without a dot; an extension outside the table keeps the
  // flags at 0.
  for (const FormatFlags& entry : kSaveFlags) {
    if (entry.extension == extension) options.freeImageFlags = entry.flags(settings);
  }
  return options;
}

int JpegSaveFlags(const JpegOptions& options) {
  // By ChromaSubsampling and JpegEncoding.
  constexpr int kSubsamplings[] = {JPEG_SUBSAMPLING_444, JPEG_SUBSAMPLING_422, JPEG_SUBSAMPLING_420,
                                   JPEG_SUBSAMPLING_411};
  constexpr int kEncodings[] = {0, JPEG_BASELINE, JPEG_OPTIMIZE, JPEG_PROGRESSIVE};
  // The quality, at most 100, fits in the low bits beneath the flags, so OR keeps all three parts
  // apart.
  return options.quality | Pick(kSubsamplings, options.subsampling) | Pick(kEncodings, options.encoding);
}

}  // namespace quillmark
