#include "engine/chain/frame.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/chain/blending.h"

namespace quillmark {
namespace {

std::string Number(int value) { return std::to_string(value); }

// A part of the picture, counted from its top-left corner.
struct Region {
  int left, top, width, height;
};

struct Corner {
  int x, y;
};

// One shape of the frame: a rectangle given by two opposite corners, or a
// four-sided polygon.
struct FrameShape {
  std::array<Corner, 4> corners;
  Rgba colour;
  bool rectangle;
};

// Whether any pixel of the region may lie inside the shape.
bool Touches(const FrameShape& shape, const Region& region) {
  const auto& c = shape.corners;
  const auto [minX, maxX] = std::minmax({c[0].x, c[1].x, c[2].x, c[3].x});
  const auto [minY, maxY] = std::minmax({c[0].y, c[1].y, c[2].y, c[3].y});
  return minX < region.left + region.width && maxX > region.left && minY < region.top + region.height &&
         maxY > region.top;
}

// "M x y l dx dy ... Z" through the corners, moved by (dx, dy).
std::string PathThrough(const std::array<Corner, 4>& corners, int dx, int dy) {
  std::string path = "M " + Number(corners[0].x + dx) + " " + Number(corners[0].y + dy);
  for (size_t i = 1; i < corners.size(); ++i) {
    path += " l " + Number(corners[i].x - corners[i - 1].x) + " " + Number(corners[i].y - corners[i - 1].y);
  }
  return path + " Z";
}

// The frame's shapes on a picture of w x h, in the order they are drawn.
// The corners lie under the diagonals where neighbouring bands meet, so
// that no seam shows through.
std::array<FrameShape, 8> FrameShapes(int w, int h, const Settings& s) {
  const int l = s.solidLeft, r = s.solidRight, t = s.solidTop, b = s.solidBottom;
  const Rgba left = ParseHexColorAlpha(s.solidLeftColor, 255);
  const Rgba right = ParseHexColorAlpha(s.solidRightColor, 255);
  const Rgba top = ParseHexColorAlpha(s.solidTopColor, 255);
  const Rgba bottom = ParseHexColorAlpha(s.solidBottomColor, 255);
  return {{
      {{{{0, 0}, {l, 0}, {l, t}, {0, t}}}, top, true},
      {{{{w - r, 0}, {w, 0}, {w, t}, {w - r, t}}}, right, true},
      {{{{w - r, h - b}, {w, h - b}, {w, h}, {w - r, h}}}, bottom, true},
      {{{{0, h - b}, {l, h - b}, {l, h}, {0, h}}}, left, true},
      {{{{0, 0}, {w, 0}, {w - r, t}, {l, t}}}, top, false},
      {{{{w, 0}, {w, h}, {w - r, h - b}, {w - r, t}}}, right, false},
      {{{{w, h}, {0, h}, {l, h - b}, {w - r, h - b}}}, bottom, false},
      {{{{0, h}, {0, 0}, {l, t}, {l, h - b}}}, left, false},
  }};
}

// The shapes on a surface that covers `region` of the picture; shapes
// that miss the region are not drawn.
void DrawFrameShapes(Surface& surface, const Region& region, const std::array<FrameShape, 8>& shapes) {
  const int x0 = -region.left, y0 = -region.top;  // the picture's origin on the surface
  for (const FrameShape& shape : shapes) {
    if (!Touches(shape, region)) continue;
    const Corner from = shape.corners[0], to = shape.corners[2];
    if (shape.rectangle) {
      surface.FillRectangle(x0 + from.x, y0 + from.y, to.x - from.x, to.y - from.y, shape.colour);
    } else {
      surface.FillPath(PathThrough(shape.corners, x0, y0), shape.colour);
    }
  }
}

// The frame over `region`, drawn at full opacity and then laid with the
// frame's opacity onto a transparent layer.
Surface FrameLayer(const Region& region, const std::array<FrameShape, 8>& frame, const Settings& settings) {
  Surface shapes(region.width, region.height);
  DrawFrameShapes(shapes, region, frame);
  const uint8_t opacity = LayerOpacity(settings.solidOpacity);
  // Laid at full opacity onto a transparent layer, the shapes stay as they are.
  if (opacity == 255 || !shapes.Valid()) return shapes;
  Surface layer(region.width, region.height);
  layer.DrawSurface(shapes, 0, 0, opacity);
  return layer;
}

// The most pixels one surface of the frame holds, and its longest side:
// a surface may be 32,767 pixels tall, but a layer that tall is not laid
// with an opacity onto another (the frame went missing from such tiles).
constexpr int64_t kLargestTile = int64_t{16} << 20;
constexpr int kLargestTileSide = 8192;

// The four bands of the frame as disjoint parts of the picture, cut into
// tiles that a surface can hold: the frame is drawn a tile at a time, never
// on a surface of the whole picture.
std::vector<Region> FrameRegions(int w, int h, const Settings& s) {
  const int t = std::clamp(s.solidTop, 0, h), b = std::clamp(s.solidBottom, 0, h - t);
  const int l = std::clamp(s.solidLeft, 0, w), r = std::clamp(s.solidRight, 0, w - l);
  const Region bands[] = {{0, 0, w, t}, {0, h - b, w, b}, {0, t, l, h - t - b}, {w - r, t, r, h - t - b}};
  std::vector<Region> tiles;
  for (const Region& band : bands) {
    const int columns = std::min(band.width, kLargestTileSide);
    const auto rows = static_cast<int>(std::clamp<int64_t>(kLargestTile / std::max(columns, 1), 1, kLargestTileSide));
    for (int top = 0; top < band.height; top += rows) {
      for (int left = 0; left < band.width; left += columns) {
        tiles.push_back({band.left + left, band.top + top, std::min(columns, band.width - left),
                         std::min(rows, band.height - top)});
      }
    }
  }
  return tiles;
}

}  // namespace

Bitmap ApplyFrame(Bitmap picture, int width, int height, const Settings& settings) {
  return ApplyFrameToRows(std::move(picture), 0, width, height, settings);
}

Bitmap ApplyFrameToRows(Bitmap picture, int top, int width, int height, const Settings& settings) {
  if (!picture || settings.doFrame == FrameKind::None) return picture;
  picture = To24Bits(std::move(picture));
  // A frame kind of no name converts the picture but draws nothing.
  if (!picture || settings.doFrame != FrameKind::Solid) return picture;
  const int rows = static_cast<int>(FreeImage_GetHeight(picture.get()));
  const std::array<FrameShape, 8> shapes = FrameShapes(width, height, settings);
  for (const Region& tile : FrameRegions(width, height, settings)) {
    // The part of the tile in these rows, drawn where the whole picture has it.
    const int first = std::max(tile.top, top), last = std::min(tile.top + tile.height, top + rows);
    if (first >= last) continue;
    const Region region{tile.left, first, tile.width, last - first};
    // A tile that cannot be drawn (no memory) fails the picture.
    if (!BlendSurface(picture.get(), FrameLayer(region, shapes, settings), region.left, region.top - top)) {
      return nullptr;
    }
  }
  return picture;
}

}  // namespace quillmark
