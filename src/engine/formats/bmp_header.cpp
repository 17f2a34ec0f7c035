/*
 * Turns the first bytes of a BMP into a filled Header, or into a sentence that says why the file
 * is refused. ParseHeader drives it: the bytes come through a ByteSource, ParseInfoHeader decodes
 * the fields, CheckFormat tests them against the format and the limits, and last the palette
 * offset and the bit-field masks are settled. An empty string means success at every stage. A
 * refused Header may be partly filled, and fields a short header lacks can keep their earlier
 * values, so callers pass a fresh one.
 */
#include "engine/formats/bmp_header.h"

#include <cstring>

namespace quillmark::bmp {

bool MemorySource::Read(uint64_t offset, void* destination, size_t length) const {
  // Comparing with what is left after `offset` avoids the sum offset + length, which could wrap
  // around and pass.
  if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
  // An empty span may have a null data pointer, which memcpy must not be given even for no bytes.
  if (length > 0) std::memcpy(destination, bytes_.data() + offset, length);
  return true;
}

bool IsRunLength(const Header& header) { return header.compression == kRle4 || header.compression == kRle8; }

BmpLayout LayoutOf(const Header& header) {
  return BmpLayout{{header.width, header.height}, header.bitCount, IsRunLength(header)};
}

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kLargestInfoHeader = 124;

// Sizes 40, 52 and 56 also lie in the OS/2 range of 16 to 64, so this test decides the kind: 40 is
// Windows, 64 is OS/2 2.x.
bool IsWindowsInfoSize(uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// Reads the masks that a 40-byte header keeps after itself.
std::string ReadTrailingMasks(const ByteSource& source, Header& header) {
  const size_t count = header.compression == kAlphaBitFields ? 4 : 3;
  uint8_t bytes[16];
  if (!source.Read(header.paletteOffset, bytes, count * 4)) return "truncated bit-field masks";
  for (size_t i = 0; i < count; ++i) header.masks[i] = U32(bytes + 4 * i);
  // The masks push back whatever follows: with three of them the offset goes from 54 to 66, with
  // four to 70.
  header.paletteOffset += count * 4;
  return {};
}

std::string ParseInfoHeader(const uint8_t* info, Header& header) {
  // These sizes are unsigned 16-bit numbers, so no row order is encoded, and compression stays at
  // its default, kRgb.
  if (header.infoSize == 12) {
    header.kind = HeaderKind::Os2Version1;
    header.width = U16(info + 4);
    header.height = U16(info + 6);
    header.bitCount = U16(info + 10);
    return {};
  }
  header.kind = IsWindowsInfoSize(header.infoSize) ? HeaderKind::Windows : HeaderKind::Os2Version2;
  // Fields beyond a short OS/2 2.x header are zero.
  header.width = static_cast<int32_t>(U32(info + 4));
  const auto height = static_cast<int32_t>(U32(info + 8));
  header.bitCount = U16(info + 14);
  header.compression = U32(info + 16);
  header.xPelsPerMeter = static_cast<int32_t>(U32(info + 24));
  header.yPelsPerMeter = static_cast<int32_t>(U32(info + 28));
  // The vertical resolution ends at byte 32; a shorter header holds only the buffer's zeros there.
  header.hasResolution = header.infoSize >= 32;
  header.colorsUsed = U32(info + 32);
  for (size_t i = 0; i < 4; ++i) header.masks[i] = U32(info + 40 + 4 * i);
  if (header.kind == HeaderKind::Windows && header.infoSize >= 108) header.colourSpace = U32(info + 56);
  if (header.kind == HeaderKind::Windows && header.infoSize >= 124) {
    header.profileOffset = U32(info + 112);
    header.profileSize = U32(info + 116);
  }
  if (height == INT32_MIN) return "impossible height";
  header.topDown = height < 0;
  header.height = height < 0 ? -int64_t{height} : height;
  // OS/2 gives compression 3 and above other meanings than Windows does, so they must not be taken
  // for bit fields.
  if (header.kind == HeaderKind::Os2Version2 && header.compression > kRle4) {
    return "unsupported OS/2 compression " + std::to_string(header.compression);
  }
  return {};
}

std::string CheckFormat(const Header& header, const BmpLimits& limits) {
  // Later code casts both sizes to unsigned, where a negative one would become huge.
  if (header.width <= 0 || header.height <= 0) return "impossible width or height";
  // Such a file has no bit count of its own: the picture inside has it.
  if (header.compression == kJpeg || header.compression == kPng) {
    return std::string("a BMP that holds a ") + (header.compression == kJpeg ? "JPEG" : "PNG") +
           " picture inside, which is not supported";
  }
  const uint16_t bits = header.bitCount;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    return "unsupported bit count " + std::to_string(bits);
  }
  switch (header.compression) {
    case kRgb:
      break;
    case kRle8:
      if (bits != 8) return "RLE8 compression on a " + std::to_string(bits) + "-bit picture";
      break;
    case kRle4:
      if (bits != 4) return "RLE4 compression on a " + std::to_string(bits) + "-bit picture";
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bits != 16 && bits != 32) return "bit fields on a " + std::to_string(bits) + "-bit picture";
      break;
    default:
      return "unsupported compression " + std::to_string(header.compression);
  }
  if (std::string error = CheckRunLengthPixels(LayoutOf(header), limits); !error.empty()) return error;
  // Counts four bytes a pixel at any depth: 1000 x 1000 at 1 bit counts as 4,000,000. Both sides
  // are below 2^31, so the product fits 64 bits.
  const uint64_t decoded = static_cast<uint64_t>(header.width) * static_cast<uint64_t>(header.height) * 4;
  if (decoded > limits.maxDecodedBytes) {
    return "picture too large (" + std::to_string(header.width) + " x " +
           std::to_string(header.height) + ")";
  }
  return {};
}

}  // namespace

std::string ParseHeader(const ByteSource& source, const BmpLimits& limits, Header& header) {
  // The four extra bytes are the info header's own size, its first field.
  uint8_t fileHeader[kFileHeaderSize + 4];
  if (!source.Read(0, fileHeader, sizeof fileHeader)) return "not a BMP file (too short)";
  if (fileHeader[0] != 'B' || fileHeader[1] != 'M') return "not a BMP file (no BM signature)";
  header.dataOffset = U32(fileHeader + 10);
  header.infoSize = U32(fileHeader + 14);
  const bool os2Size = header.infoSize >= 16 && header.infoSize <= 64;
  if (header.infoSize != 12 && !os2Size && !IsWindowsInfoSize(header.infoSize)) {
    return "unsupported info header size " + std::to_string(header.infoSize);
  }
  // Zeroed, since ParseInfoHeader reads fields at fixed places even beyond a short header's end.
  uint8_t info[kLargestInfoHeader] = {};
  if (!source.Read(kFileHeaderSize, info, header.infoSize)) return "truncated info header";
  if (std::string error = ParseInfoHeader(info, header); !error.empty()) return error;
  if (std::string error = CheckFormat(header, limits); !error.empty()) return error;

  header.paletteOffset = kFileHeaderSize + header.infoSize;
  const bool bitFields = header.compression == kBitFields || header.compression == kAlphaBitFields;
  if (header.kind == HeaderKind::Windows && bitFields && header.infoSize == 40) {
    return ReadTrailingMasks(source, header);
  }
  if (bitFields && header.infoSize < 56) header.masks[3] = 0;
  return {};
}

}  // namespace quillmark::bmp
