#include "resources/picture.h"

#include <png.h>

namespace quillmark {

std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, int largestSide) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  const bool fits = image.width > 0 && image.height > 0 && image.width <= static_cast<png_uint_32>(largestSide) &&
                    image.height <= static_cast<png_uint_32>(largestSide);
  if (!fits) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGBA;
  Picture picture{static_cast<int>(image.width), static_cast<int>(image.height),
                  std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

}  // namespace quillmark
