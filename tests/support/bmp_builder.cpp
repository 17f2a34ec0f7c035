/*
 * Assembles BMP files in memory: headers and palette go to computed offsets in a zero-filled
 * buffer, the pixels are appended, and the file size is stored last. BuildBmp does this without
 * checking the spec, so its fields may contradict each other. RandomBmp and V5BmpWithProfile give
 * it rows from RandomRows, and the latter then patches the finished bytes. Random bytes come from
 * seeded generators, so equal arguments give equal bytes.
 */
#include "support/bmp_builder.h"

#include <random>

namespace quillmark::test {
namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  out[at] = value & 0xFF;
  out[at + 1] = (value >> 8) & 0xFF;
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = (value >> (8 * i)) & 0xFF;
}

}  // namespace

std::vector<uint8_t> BuildBmp(const BmpSpec& spec) {
  // Three trailing masks after a 40-byte header give 14 + 40 + 12 = 66 bytes before the palette.
  const size_t headers = 14 + spec.infoSize + 4 * spec.trailingMasks.size();
  const size_t offset = headers + spec.palette.size() + spec.gap;
  std::vector<uint8_t> out(offset);
  out[0] = 'B', out[1] = 'M';
  Put32(out, 10, spec.declaredOffset.value_or(static_cast<uint32_t>(offset)));
  Put32(out, 14, spec.infoSize);
  if (spec.infoSize == 12) {
    Put16(out, 18, static_cast<uint32_t>(spec.width));
    Put16(out, 20, static_cast<uint32_t>(spec.height));
    Put16(out, 22, 1);
    Put16(out, 24, spec.bitCount);
  } else {
    // Filled at full length, then cut to infoSize, which must not exceed 124: a 16-byte header
    // ends after the bit count, and a 40-byte one loses the masks at 40 to 55. The copy skips the
    // first four bytes, as the size is already in place.
    std::vector<uint8_t> info(124);
    Put32(info, 4, static_cast<uint32_t>(spec.width));
    Put32(info, 8, static_cast<uint32_t>(spec.height));
    Put16(info, 12, 1);
    Put16(info, 14, spec.bitCount);
    Put32(info, 16, spec.compression);
    Put32(info, 20, static_cast<uint32_t>(spec.pixels.size()));
    Put32(info, 24, static_cast<uint32_t>(spec.xPelsPerMeter));
    Put32(info, 28, static_cast<uint32_t>(spec.yPelsPerMeter));
    Put32(info, 32, spec.colorsUsed);
    for (size_t i = 0; i < 4; ++i) Put32(info, 40 + 4 * i, spec.masks[i]);
    if (spec.infoSize >= 108) Put32(info, 56, 0x73524742);  // colour space "sRGB"
    std::copy(info.begin() + 4, info.begin() + spec.infoSize, out.begin() + 18);
  }
  for (size_t i = 0; i < spec.trailingMasks.size(); ++i) {
    Put32(out, 14 + spec.infoSize + 4 * i, spec.trailingMasks[i]);
  }
  std::copy(spec.palette.begin(), spec.palette.end(), out.begin() + headers);
  out.insert(out.end(), spec.pixels.begin(), spec.pixels.end());
  Put32(out, 2, static_cast<uint32_t>(out.size()));
  return out;
}

std::vector<uint8_t> RandomRows(int width, int height, int bitCount, unsigned seed) {
  std::mt19937 generator(seed);
  const size_t used = (static_cast<size_t>(width) * bitCount + 7) / 8;
  // Rows are padded to four bytes: 3 pixels of 1 bit use 1 byte of a 4-byte stride, leave 5 spare
  // bits and mask that byte with 0xE0.
  const size_t stride = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
  std::vector<uint8_t> rows(stride * height);
  for (int y = 0; y < height; ++y) {
    for (size_t x = 0; x < used; ++x) rows[y * stride + x] = generator() & 0xFF;
    // Bits of the last byte beyond the row's pixels stay zero.
    const int spare = static_cast<int>(used * 8 - static_cast<size_t>(width) * bitCount);
    if (used > 0) rows[y * stride + used - 1] &= static_cast<uint8_t>(0xFF << spare);
  }
  return rows;
}

std::string RandomBmp(int width, int height, unsigned seed) {
  BmpSpec spec;
  spec.width = width, spec.height = height;
  spec.pixels = RandomRows(width, height, 24, seed);
  const std::vector<uint8_t> bytes = BuildBmp(spec);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> RandomPalette(int entries, int entrySize, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> palette(static_cast<size_t>(entries) * entrySize);
  for (size_t i = 0; i < palette.size(); ++i) {
    // The fourth byte of a 4-byte entry is zero and draws no random number.
    palette[i] = (entrySize == 4 && i % 4 == 3) ? 0 : generator() & 0xFF;
  }
  return palette;
}

// Needs at least 80 bytes, as the last header field written ends there.
std::vector<uint8_t> IccProfile(uint32_t size) {
  std::vector<uint8_t> profile(size);
  for (uint32_t i = 132; i < size; ++i) profile[i] = static_cast<uint8_t>(i * 7 + 3);
  // Profile numbers are big-endian, unlike those Put32 writes.
  const auto put = [&profile](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) profile[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  };
  put(0, size);
  put(8, 0x02100000);   // version 2.1
  put(12, 0x6D6E7472);  // 'mntr'
  put(16, 0x52474220);  // 'RGB '
  put(20, 0x58595A20);  // 'XYZ '
  put(36, 0x61637370);  // 'acsp'
  put(68, 0x0000F6D6), put(72, 0x00010000), put(76, 0x0000D32D);  // D50
  return profile;
}

std::vector<uint8_t> V5BmpWithProfile(int width, int height, uint32_t colourSpace,
                                      const std::vector<uint8_t>& profile, uint32_t where, uint32_t declaredSize) {
  BmpSpec spec;
  spec.infoSize = 124;
  spec.width = width, spec.height = height;
  spec.pixels = RandomRows(width, height, 24, 3);
  std::vector<uint8_t> bytes = BuildBmp(spec);
  // Counted from the info header, 14 bytes into the file, and taken before the profile is
  // appended: an 8 x 8 picture gives 14 + 124 + 192 - 14 = 316.
  const auto offset = static_cast<uint32_t>(bytes.size() - 14);
  bytes.insert(bytes.end(), profile.begin(), profile.end());
  Put32(bytes, 14 + 56, colourSpace);
  Put32(bytes, 14 + 112, where ? where : offset);
  Put32(bytes, 14 + 116, declaredSize ? declaredSize : static_cast<uint32_t>(profile.size()));
  return bytes;
}

}  // namespace quillmark::test
