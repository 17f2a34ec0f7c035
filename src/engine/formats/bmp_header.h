#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <span>
#include <string>

#include "engine/formats/bmp_reader.h"

// The parts of a BMP file its reader takes apart first: where its bytes
// come from, and what its headers declare, checked before any pixel is
// read. Inside the reader only.
namespace quillmark::bmp {

enum Compression : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kJpeg = 4,
  kPng = 5,
  kAlphaBitFields = 6,
};

// Where the bytes of a BMP come from: a file read piece by piece, or memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Copies `length` bytes from `offset`; false when they are not all there.
  virtual bool Read(uint64_t offset, void* destination, size_t length) const = 0;
};

class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool Read(uint64_t offset, void* destination, size_t length) const override;

 private:
  std::span<const uint8_t> bytes_;
};

// Bytes read where they lie in a file, by `read`: whole, or false (the
// file may have shrunk since it was opened).
class FileSource final : public ByteSource {
 public:
  using Reader = std::function<bool(uint64_t offset, void* destination, size_t length)>;
  FileSource(Reader read, uint64_t size) : read_(std::move(read)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, void* destination, size_t length) const override {
    return read_(offset, destination, length);
  }

 private:
  Reader read_;
  uint64_t size_;
};

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

enum class HeaderKind { Os2Version1, Os2Version2, Windows };

struct Header {
  HeaderKind kind = HeaderKind::Windows;
  uint32_t dataOffset = 0;
  uint32_t infoSize = 0;
  int64_t width = 0;
  int64_t height = 0;  // positive; see topDown
  bool topDown = false;
  uint16_t bitCount = 0;
  uint32_t compression = kRgb;
  uint32_t colorsUsed = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  bool hasResolution = false;
  std::array<uint32_t, 4> masks{};  // red, green, blue, alpha
  uint64_t paletteOffset = 0;
  // The colour space of a V4 or V5 header (0 for older ones) and, in a V5
  // header, where its profile lies: from the info header's start.
  uint32_t colourSpace = 0;
  uint32_t profileOffset = 0;
  uint32_t profileSize = 0;
};

// Colour spaces of a V4 or V5 header that name a profile.
inline constexpr uint32_t kProfileLinked = 0x4C494E4B;    // 'LINK': a file's path
inline constexpr uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'

bool IsRunLength(const Header& header);
// The bytes of a file row of `width` pixels of `bits` bits, padded to 4.
inline size_t RowStride(int64_t width, unsigned bits) {
  return ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
}
BmpLayout LayoutOf(const Header& header);

// Reads and checks the headers (and the masks a 40-byte header keeps after
// itself); why the file is refused, or empty.
std::string ParseHeader(const ByteSource& source, const BmpLimits& limits, Header& header);

}  // namespace quillmark::bmp
