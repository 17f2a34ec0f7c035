/*
 * Carries one BMP picture through load, edits, watermark, depth conversion, encoding and staging
 * under its output name. ConvertFile runs the whole path: ConvertForWriting asks PlanPicture
 * whether to refuse the picture, convert it in bands or convert it whole, and the whole way is
 * ProcessPicture followed by EncodedPicture::Encode. StageConverted then builds the name from the
 * values the conversion left in FileValues, so it has to come afterwards. Failures travel as an
 * empty picture or an invalid EncodedPicture, with the reason in `error`. The checkpoint is asked
 * between steps, so a conversion can be held or abandoned there.
 */
#include "engine/pipeline.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

#include "engine/banded_conversion.h"
#include "engine/blending.h"
#include "engine/bmp_reader.h"
#include "engine/edit_steps.h"
#include "engine/jpeg_encoder.h"
#include "engine/frame.h"
#include "platform/path_text.h"
#include "engine/naming.h"
#include "engine/picture_plan.h"
#include "engine/watermark.h"
#include "platform/paths.h"

namespace quillmark {
namespace {

// The flag of the choice, from a table by the choice's number; 0 for a
// number of no name.
template <size_t N, typename Choice>
int Pick(const int (&table)[N], Choice choice) {
  const int index = ChoiceIndex(choice);
  return index >= 0 && index < static_cast<int>(N) ? table[index] : 0;
}

struct FormatFlags {
  std::string_view extension;
  std::function<int(const Settings&)> flags;
};

// A format without an entry keeps the flags SaveOptions starts with. For webp, quality 100 selects
// lossless, while 99 is passed on as the quality itself.
const FormatFlags kSaveFlags[] = {
    {"bmp", [](const Settings& s) { return s.bmpCompression == BmpCompression::Rle ? BMP_SAVE_RLE : 0; }},
    {"exr",
     [](const Settings& s) {
       // The position in the list is the number of the choice: index 0 gives EXR_NONE and index 4
       // gives EXR_B44. Reordering the flags would change what stored settings mean. The png and
       // tiff lists work the same way.
       return Pick({EXR_NONE, EXR_ZIP, EXR_PIZ, EXR_PXR24, EXR_B44}, s.exrCompression);
     }},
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

using Converter = FIBITMAP* (*)(FIBITMAP*);

// The FreeImage converters make a new bitmap and leave the source alone, so the result gets an
// owner of its own.
Bitmap Convert(const Bitmap& picture, Converter converter) {
  return Bitmap(converter(picture.get()));
}

// For these conversions an 8-bit target means plain grey; for the others ApplyBitDepth builds a
// palette of up to 256 colours.
bool IsGreyEightBitFormat(std::string_view conversion) {
  return conversion == "jpg" || conversion == "j2k" || conversion == "jp2" || conversion == "jxr";
}

}  // namespace

SaveOptions SaveOptionsFor(const Settings& settings, std::string_view extension) {
  SaveOptions options;
  if (extension == "jpg") options.jpeg = JpegOptionsOf(settings);
  for (const FormatFlags& entry : kSaveFlags) {
    if (entry.extension == extension) options.freeImageFlags = entry.flags(settings);
  }
  return options;
}

// With depths 1, 4, 8 and 24 in the list, a 16-bit source gives 24; a 48-bit source finds nothing
// large enough and falls back to the last entry, also 24. An empty list gives 0, for which
// ApplyBitDepth returns no picture.
int AutoBitDepth(const FormatRegistry& registry, std::string_view extension, int sourceDepth) {
  const std::vector<int> depths = BitDepths(registry, extension);
  for (const int depth : depths) {
    if (depth >= sourceDepth) return depth;
  }
  return depths.empty() ? 0 : depths.back();
}

Bitmap ApplyBitDepth(Bitmap picture, int target, std::string_view conversion) {
  if (!picture) return picture;
  const int current = static_cast<int>(FreeImage_GetBPP(picture.get()));
  if (current == target) return picture;
  switch (target) {
    case 1:
      // Floyd-Steinberg dithering spreads each pixel's rounding error to its neighbours, so shades
      // survive as patterns of dots.
      return Bitmap(FreeImage_Dither(picture.get(), FID_FS));
    case 4:
      return Convert(picture, FreeImage_ConvertTo4Bits);
    case 8:
      if (IsGreyEightBitFormat(conversion)) return Convert(picture, FreeImage_ConvertTo8Bits);
      // The quantizer works on true-colour pixels, so a picture of any other depth is brought to
      // 24 bits first. That step can fail, hence the test before the quantizer gets the pointer.
      picture = ConvertTo24BitsIf(std::move(picture), current != 24);
      if (!picture) return picture;
      return Bitmap(FreeImage_ColorQuantizeEx(picture.get(), FIQ_WUQUANT, 256, 0, nullptr));
    case 16:
      // Only depths above 32, such as 48 or 96, go by way of 24 bits; lower ones are handed to the
      // 16-bit converters as they are.
      picture = ConvertTo24BitsIf(std::move(picture), current > 32);
      if (!picture) return picture;
      // 555 gives each channel five bits; 565 spends the sixteenth bit on green.
      return Convert(picture, conversion == "ico" || conversion == "tga" ? FreeImage_ConvertTo16Bits555
                                                                         : FreeImage_ConvertTo16Bits565);
    case 24:
      return Convert(picture, FreeImage_ConvertTo24Bits);
    case 32:
      return Convert(picture, FreeImage_ConvertTo32Bits);
    case 48:
      return Convert(picture, FreeImage_ConvertToRGB16);
    case 96:
      return Convert(picture, FreeImage_ConvertToRGBF);
    default:
      return nullptr;
  }
}

// Each step takes ownership of the picture and hands back the next one, so the order counts: the
// threshold sees colours already adjusted and greyed. A step that yields nothing ends the loop
// with `error` set, whereas an empty picture passed in comes back with `error` untouched.
Bitmap ApplyRowSteps(Bitmap picture, const Settings& settings, std::string& error, const Checkpoint& checkpoint) {
  for (const auto apply : {ApplyFlip, ApplyColorAdjustment, ApplyGreyscale, ApplyThreshold}) {
    if (!picture) break;
    if (!Continues(checkpoint)) {
      error = kAbandoned;
      return nullptr;
    }
    picture = apply(std::move(picture), settings);
    if (!picture) error = "the picture could not be edited";
  }
  return picture;
}

Bitmap ProcessPicture(const Settings& settings, const JobSetup& setup,
                      const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                      const BmpFile& input, std::string& error, const Checkpoint& checkpoint) {
  BmpReadResult loaded = input.Read(setup.bmpLimits);
  Bitmap picture = std::move(loaded.bitmap);
  if (!picture) {
    error = loaded.error;
    return nullptr;
  }
  file.sourceBitDepth = static_cast<int>(FreeImage_GetBPP(picture.get()));
  file.bitDepth = setup.autoBitDepth ? AutoBitDepth(registry, setup.conversion, file.sourceBitDepth)
                                     : setup.bitDepth;
  // Runs one step, before which the worker may be held still; a step that
  // leaves no picture names why.
  const auto step = [&](std::string_view failure, auto apply) {
    // After a failure the later steps do nothing, so `error` keeps the first reason.
    if (!picture) return;
    if (!Continues(checkpoint)) {
      picture = nullptr;
      error = kAbandoned;
      return;
    }
    picture = apply(std::move(picture));
    if (!picture) error = failure;
  };
  const uint64_t maxBytes = setup.bmpLimits.maxDecodedBytes;
  constexpr std::string_view kEditFailed = "the picture could not be edited";
  step("the picture could not be rotated", [&](Bitmap p) { return ApplyRotation(std::move(p), settings, maxBytes); });
  step("the picture could not be resized", [&](Bitmap p) {
    const int width = static_cast<int>(FreeImage_GetWidth(p.get()));
    const int height = static_cast<int>(FreeImage_GetHeight(p.get()));
    return ApplyResize(std::move(p), width, height, settings, maxBytes);
  });
  if (!picture) return nullptr;
  // Taken after rotation and resize but before the frame is drawn; the frame and the watermark are
  // both given this size.
  file.outputWidth = static_cast<int>(FreeImage_GetWidth(picture.get()));
  file.outputHeight = static_cast<int>(FreeImage_GetHeight(picture.get()));
  const int width = file.outputWidth, height = file.outputHeight;
  // Not wrapped in `step`, because ApplyRowSteps asks the checkpoint and sets `error` itself.
  picture = ApplyRowSteps(std::move(picture), settings, error, checkpoint);
  step(kEditFailed, [&](Bitmap p) { return ApplyDither(std::move(p), settings); });
  step("the frame could not be drawn", [&](Bitmap p) { return ApplyFrame(std::move(p), width, height, settings); });
  // A watermark is blended into a 24-bit picture: bringing the picture
  // there first lets its %bpp% name the depth the file gets.
  if (settings.doWatermark != WatermarkKind::None) {
    step(kEditFailed, [](Bitmap p) { return To24Bits(std::move(p)); });
  }
  // An automatic depth also holds what the edits made of the picture: a
  // rotated palette picture or a coloured frame on a 1-bit picture is
  // 24-bit by now and would otherwise come out grey.
  if (setup.autoBitDepth && picture) {
    const int edited = static_cast<int>(FreeImage_GetBPP(picture.get()));
    // An 8-bit source that rotation made 24-bit asks for max(8, 24) = 24. A 24-bit source greyed
    // to 8 bits still asks for 24, so edits can raise the wanted depth but not lower it. This has
    // to precede the watermark, whose token values are taken from `file`.
    file.bitDepth = AutoBitDepth(registry, setup.conversion, std::max(file.sourceBitDepth, edited));
  }
  const WatermarkSources sources{setup.watermarkFont.get(), setup.watermarkCache.get(),
                                 setup.watermarkPicture.get()};
  step("the watermark could not be drawn", [&](Bitmap p) {
    return ApplyWatermark(std::move(p), width, height, settings, sources, TokenValuesFor(setup, file, masks));
  });
  step("the picture could not be converted to its bit depth",
       [&](Bitmap p) { return ApplyBitDepth(std::move(p), file.bitDepth, setup.conversion); });
  return picture;
}

EncodedPicture EncodedPicture::Encode(FIBITMAP* picture, int format, const SaveOptions& options) {
  EncodedPicture encoded;
  if (!picture) return encoded;
  if (format == FIF_JPEG) {
    // No value means the direct way did not produce a result, and FreeImage saves the JPEG below.
    // A value without bytes counts as a failure and is not tried again through FreeImage.
    if (std::optional<EncodedBytes> bytes = EncodeJpegDirectly(picture, options.jpeg)) {
      encoded.valid_ = !bytes->empty();
      encoded.bytes_ = std::move(*bytes);
      return encoded;
    }
  }
  FIMEMORY* memory = FreeImage_OpenMemory();
  BYTE* data = nullptr;
  DWORD size = 0;
  const int flags = format == FIF_JPEG ? JpegSaveFlags(options.jpeg) : options.freeImageFlags;
  if (FreeImage_SaveToMemory(static_cast<FREE_IMAGE_FORMAT>(format), picture, memory, flags) &&
      FreeImage_AcquireMemory(memory, &data, &size)) {
    // Copied out because the data belongs to the memory stream and is gone after
    // FreeImage_CloseMemory.
    encoded.bytes_.assign(data, data + size);
    encoded.valid_ = true;
  }
  FreeImage_CloseMemory(memory);
  return encoded;
}

EncodedPicture EncodedPicture::Spooled(SpooledFile file) {
  EncodedPicture encoded;
  encoded.spool_ = std::move(file);
  // Asks the stored spool, since `file` has been moved from by now.
  encoded.valid_ = encoded.spool_.IsOpen();
  return encoded;
}

// A spooled file is given away by move, so such a picture is to be staged only once; bytes in
// memory are passed as a view and stay here.
bool EncodedPicture::Stage(const std::string& path, FileBatch& batch) {
  if (!valid_) return false;
  return IsSpooled() ? batch.Stage(path, std::move(spool_)) : batch.Stage(path, Bytes());
}

namespace {

EncodedPicture ConvertWhole(const Settings& settings, const JobSetup& setup, const FormatRegistry& registry,
                            MaskNumbers masks, FileValues& file, const BmpFile& input, std::string& error,
                            const Checkpoint& checkpoint) {
  const Bitmap picture = ProcessPicture(settings, setup, registry, masks, file, input, error, checkpoint);
  if (!picture) return {};
  EncodedPicture encoded = EncodedPicture::Encode(picture.get(), setup.formatNumber, setup.save);
  if (!encoded.Valid()) error = "the picture could not be encoded";
  return encoded;
}

}  // namespace

EncodedPicture ConvertToMemory(const Settings& settings, const JobSetup& setup,
                               const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                               std::string& error, const Checkpoint& checkpoint) {
  const BmpFile input(file.inputFile);
  // Only the refusal counts here. The band choice of the plan is passed over, because the caller
  // gets the encoded bytes in memory.
  const PicturePlan plan = PlanPicture(settings, setup, input);
  if (plan.Refused()) {
    error = plan.refusal;
    return {};
  }
  return ConvertWhole(settings, setup, registry, masks, file, input, error, checkpoint);
}

EncodedPicture ConvertForWriting(const Settings& settings, const JobSetup& setup,
                                 const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                                 BmpFile& input, std::string& error, const Checkpoint& checkpoint) {
  const PicturePlan plan = PlanPicture(settings, setup, input);
  if (plan.Refused()) {
    error = plan.refusal;
    return {};
  }
  if (plan.bands) return ConvertInBands(settings, setup, registry, masks, file, input, error, checkpoint);
  return ConvertWhole(settings, setup, registry, masks, file, input, error, checkpoint);
}

namespace {

// The file names are compared as text and the folders through SameFile, not by their spelling. An
// empty reserved file matches nothing.
bool IsReservedFile(const JobSetup& setup, const std::string& path) {
  return !setup.reservedFile.empty() && FileNamePart(path) == FileNamePart(setup.reservedFile) &&
         SameFile(std::string(FolderPart(path)), std::string(FolderPart(setup.reservedFile)));
}

}  // namespace

bool OutputExistsBeforeConversion(const Settings& settings, const JobSetup& setup, FileValues& file) {
  // A name that depends on the converted picture cannot be built yet. False then only means "go on
  // and convert", and StageConverted repeats the test with the final name.
  if (!setup.skipExisting || NameNeedsPicture(settings)) return false;
  // The names of a job that skips hold no mask numbers.
  const std::optional<std::string> path = BuildOutputPath(settings, setup, file, MaskNumbers());
  // A name that cannot be built also gives false, which leaves it to StageConverted to report the
  // reason.
  if (!path || !IsFile(*path)) return false;
  file.outputPath = *path;
  return true;
}

StageResult StageConverted(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                           MaskNumbers masks, FileValues& file, EncodedPicture& encoded,
                           FileBatch& batch, std::string& error) {
  const std::optional<std::string> path = BuildOutputPath(settings, setup, file, masks);
  if (!path) {
    error = "the filename mask leads out of the output folder";
    return StageResult::Failed;
  }
  file.outputPath = *path;
  // The input and report checks come before the skip test. With skipExisting on, an output that
  // names an existing input file would otherwise be reported as Skipped instead of Failed.
  if (inputs.files.Contains(file.outputPath)) {
    error = "the output would replace an input file";
    return StageResult::Failed;
  }
  if (IsReservedFile(setup, file.outputPath)) {
    error = "the output would replace the run report";
    return StageResult::Failed;
  }
  if (setup.skipExisting && IsFile(file.outputPath)) return StageResult::Skipped;
  // Only a file is an existing output: a folder or a link to nothing under
  // the name would otherwise count as one, and the output stay missing.
  if (setup.skipExisting && NameTaken(file.outputPath)) {
    error = "its output's name is taken by a folder, a link to nothing or another kind of file";
    return StageResult::Failed;
  }
  // A dry run goes through all the name checks above and then stops short of the batch, so Staged
  // here says only that the picture was encoded and its name accepted.
  if (setup.dryRun) return encoded.Valid() ? StageResult::Staged : StageResult::Failed;
  if (encoded.Stage(file.outputPath, batch)) return StageResult::Staged;
  error = "the output file could not be written";
  return StageResult::Failed;
}

bool ConvertFile(const Settings& settings, const JobSetup& setup, const InputList& inputs,
                 const FormatRegistry& registry, MaskNumbers masks, FileValues& file,
                 std::string& error, const Checkpoint& checkpoint) {
  BmpFile input(file.inputFile);
  EncodedPicture encoded = ConvertForWriting(settings, setup, registry, masks, file, input, error, checkpoint);
  if (!encoded.Valid()) return false;
  // The last point to give up; past it the output is named and staged.
  if (!Continues(checkpoint)) {
    error = kAbandoned;
    return false;
  }
  FileBatch batch;
  // A skipped output also returns false, but leaves `error` as it was.
  if (StageConverted(settings, setup, inputs, masks, file, encoded, batch, error) != StageResult::Staged) {
    return false;
  }
  if (batch.Commit().front()) return true;
  error = "the output file could not be written";
  return false;
}

}  // namespace quillmark
