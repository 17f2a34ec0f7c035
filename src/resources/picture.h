#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A decoded picture of the interface: straight (not premultiplied) red,
// green, blue and alpha bytes, top row first. The window code turns it
// into the toolkit's bitmaps.
namespace quillmark {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4

  bool Empty() const { return width <= 0 || height <= 0; }
};

// The largest side of a picture a theme or the program may hold.
inline constexpr int kLargestInterfacePicture = 512;

// The PNG file decoded; nothing when it is no PNG, is broken, or has a side
// longer than `largestSide`.
std::optional<Picture> DecodePng(std::span<const uint8_t> bytes, int largestSide = kLargestInterfacePicture);

}  // namespace quillmark
