#include "engine/formats/jpeg_decoder.h"

#include <algorithm>
#include <utility>

#include "engine/formats/jpeg_errors.h"

namespace quillmark {
namespace {

// Sets up the decompression: the output in FreeImage's byte order, at the
// smallest of libjpeg's scales (n/8) that still covers `largestSide`.
void Prepare(jpeg_decompress_struct& info, unsigned largestSide) {
  jpeg_read_header(&info, TRUE);
  info.out_color_space = FI_RGBA_RED == 2 ? JCS_EXT_BGR : JCS_EXT_RGB;
  const JDIMENSION side = std::max(info.image_width, info.image_height);
  info.scale_denom = 8;
  info.scale_num = 8;
  while (largestSide != 0 && info.scale_num > 1 && side * (info.scale_num - 1) / 8 >= largestSide) --info.scale_num;
  jpeg_calc_output_dimensions(&info);
}

// Finds the size libjpeg decodes the bytes at, then, given a picture of
// that size, decodes into it. False when the bytes are no JPEG.
bool Decode(std::string_view bytes, unsigned largestSide, PictureSize& size, FIBITMAP* picture) {
  jpeg_decompress_struct info{};
  ErrorExit error;
  info.err = error.Manager();
  const bool decoded = Guarded(error, [&] {
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    Prepare(info, largestSide);
    size = {info.output_width, info.output_height};
    if (!picture) return;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = FreeImage_GetScanLine(picture, static_cast<int>(info.output_height - 1 - info.output_scanline));
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
  });
  jpeg_destroy_decompress(&info);
  return decoded;
}

}  // namespace

Bitmap DecodeJpeg(std::string_view bytes, unsigned largestSide) {
  PictureSize decoded;
  if (!Decode(bytes, largestSide, decoded, nullptr)) return nullptr;
  Bitmap picture = AllocatePicture(static_cast<int>(decoded.width), static_cast<int>(decoded.height), 24,
                                   FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
  if (!picture || !Decode(bytes, largestSide, decoded, picture.get())) return nullptr;
  return Fitted(std::move(picture), largestSide);
}

}  // namespace quillmark
