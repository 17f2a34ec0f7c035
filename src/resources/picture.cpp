#include "resources/picture.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace quillmark {
namespace {

uint32_t BigEndian(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// The picture data of a PNG: its header's fields and its IDAT chunks.
struct PngData {
  uint32_t width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::string compressed;
};

std::optional<PngData> ReadChunks(std::span<const uint8_t> bytes) {
  constexpr std::array<uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < kSignature.size() || !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
    return std::nullopt;
  }
  PngData png;
  for (size_t at = kSignature.size(); at + 12 <= bytes.size();) {
    const uint32_t length = BigEndian(&bytes[at]);
    if (length > bytes.size() - at - 12) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
    const uint8_t* data = &bytes[at + 8];
    if (type == "IHDR" && length >= 13) {
      png.width = BigEndian(data);
      png.height = BigEndian(data + 4);
      png.bitDepth = data[8];
      png.colourType = data[9];
    } else if (type == "IDAT") {
      png.compressed.append(reinterpret_cast<const char*>(data), length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + size_t{length};
  }
  return png;
}

int Channels(int colourType) {
  switch (colourType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

// Whether the picture data inflate to no more than its rows need. A PNG of
// a few pixels whose data inflate to a gigabyte of zeros would otherwise
// cost seconds: inflating stops as soon as the data outgrow the rows.
bool InflatesWithinItsRows(const PngData& png) {
  const uint64_t rowBytes = (uint64_t{png.width} * Channels(png.colourType) * png.bitDepth + 7) / 8 + 1;
  // Interlaced rows take a filter byte a pass and some padding: twice the
  // rows is more than enough.
  const uint64_t limit = 2 * rowBytes * png.height + 1024;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(png.compressed.data()));
  stream.avail_in = static_cast<uInt>(png.compressed.size());
  std::array<Bytef, 16384> scratch;
  uint64_t inflated = 0;
  int status = Z_OK;
  while (status == Z_OK && inflated <= limit) {
    stream.next_out = scratch.data();
    stream.avail_out = scratch.size();
    status = inflate(&stream, Z_NO_FLUSH);
    inflated += scratch.size() - stream.avail_out;
    if (status == Z_BUF_ERROR && stream.avail_in == 0) break;  // cut short: libpng says so
  }
  inflateEnd(&stream);
  return inflated <= limit;
}

}  // namespace

std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, int largestSide) {
  const std::optional<PngData> data = ReadChunks(bytes);
  if (!data || data->width == 0 || data->height == 0 || data->width > static_cast<uint32_t>(largestSide) ||
      data->height > static_cast<uint32_t>(largestSide) || !InflatesWithinItsRows(*data)) {
    return std::nullopt;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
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
