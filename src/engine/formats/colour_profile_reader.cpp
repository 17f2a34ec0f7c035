/*
 * Fetches the colour profile embedded in a bitmap, or gives a note in its place. The header's
 * colour space, the declared size and the position are checked before the buffer is made, so a
 * false size costs no memory; the bytes read must then pass IsIccProfile.
 */
#include "engine/formats/colour_profile_reader.h"

#include <cstring>
#include <vector>

namespace quillmark::bmp {
namespace {

// An ICC profile starts with its size, big-endian, and has its signature
// at byte 36, after a header of 128 bytes.
bool IsIccProfile(const std::vector<uint8_t>& bytes) {
  constexpr size_t kIccHeader = 128;
  // The length test comes first, as the signature is compared in place.
  if (bytes.size() < kIccHeader || std::memcmp(bytes.data() + 36, "acsp", 4) != 0) return false;
  const uint32_t declared = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
  return declared == bytes.size();
}

}  // namespace

ColourProfile ReadColourProfile(const ByteSource& source, const Header& header) {
  const ColourProfile outside{{}, "outside the file, left out"};
  if (header.colourSpace == kProfileLinked) return {{}, "linked to a file, not followed"};
  if (header.colourSpace != kProfileEmbedded) return {};
  const uint64_t offset = uint64_t{14} + header.profileOffset;
  const uint32_t size = header.profileSize;
  if (size > kLargestColourProfile) return {{}, "larger than 4 MiB, left out"};
  // Subtracting only once offset is known to be within the source keeps the difference from
  // wrapping.
  if (size == 0 || offset > source.Size() || size > source.Size() - offset) return outside;
  ColourProfile profile;
  profile.bytes.resize(size);
  if (!source.Read(offset, profile.bytes.data(), size)) return outside;
  if (!IsIccProfile(profile.bytes)) return {{}, "not an ICC profile, left out"};
  return profile;
}

}  // namespace quillmark::bmp
