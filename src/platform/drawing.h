#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// 2D drawing for frames and watermarks: transparent 32-bit surfaces, filled
// rectangles and paths, text, layers with opacity, PNG encoding. Cairo and
// Pango underneath, in a module loaded on first use; nothing of theirs
// shows through this header.

namespace quillmark {

class FontBackend;
class SurfaceBackend;

struct Rgba {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 255;
};

enum class FontStyle { Regular, Bold, Italic, BoldItalic };
enum class FontEffect { None, Underline, Strikeout };

// A font loaded for drawing: a face that exists on this system (installed,
// or a configured alias of an installed face), its size and style.
class Font {
 public:
  // Nothing when the face is empty or only the default fallback would
  // answer it. The size is in points at 96 dots per inch.
  static std::shared_ptr<const Font> Load(const std::string& face, int sizePoints,
                                          FontStyle style, FontEffect effect);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const FontBackend& Backend() const { return *backend_; }

 private:
  explicit Font(std::unique_ptr<FontBackend> backend);
  std::unique_ptr<FontBackend> backend_;
};

struct TextExtent {
  double width = 0;
  double height = 0;
};

// Raster text is drawn without antialiasing and with full hinting; vector
// text antialiased.
enum class TextMode { Raster, Vector };

// The longest side a surface can have.
inline constexpr int kLargestSurfaceSide = 32767;

class Surface {
 public:
  // A transparent ARGB surface; invalid when it cannot be made (a side
  // longer than kLargestSurfaceSide, or no memory).
  Surface(int width, int height);
  ~Surface();
  Surface(Surface&& other) noexcept;
  Surface& operator=(Surface&&) = delete;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  bool Valid() const { return backend_ != nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void FillRectangle(double x, double y, double width, double height, Rgba colour);
  // Fills a path of SVG syntax made of "M x y", "l dx dy" and "Z"; false
  // when the text is not such a path (nothing is drawn then).
  bool FillPath(std::string_view path, Rgba colour);
  // Sets every pixel to the colour, writing all four channels.
  void Fill(Rgba colour);
  // Draws another surface over this one at (x, y) with a constant opacity.
  void DrawSurface(const Surface& source, double x, double y, uint8_t opacity);
  // Draws one line of text with its top-left corner at (x, y). Raster
  // text writes its pixels without blending.
  void DrawText(const Font& font, std::string_view text, double x, double y, Rgba colour,
                TextMode mode);
  // Writes straight (not premultiplied) B, G, R, A pixels, top row first.
  void WritePixels(const uint8_t* bgra, size_t stride);
  // Reads the pixels as straight B, G, R, A, top row first, undoing the
  // premultiplication exactly as Cairo's PNG writer does.
  // A negative stride writes the rows bottom-up.
  void ReadPixels(uint8_t* bgra, std::ptrdiff_t stride) const;
  // The same for `count` rows from row `first`, which must lie inside.
  void ReadRows(int first, int count, uint8_t* bgra, std::ptrdiff_t stride) const;

  // The surface as a PNG file in memory; empty on failure.
  std::vector<uint8_t> EncodePng() const;

 private:
  std::unique_ptr<SurfaceBackend> backend_;
  int width_ = 0;
  int height_ = 0;
};

TextExtent MeasureText(const Font& font, std::string_view text, TextMode mode);

// The installed family that draws the face: the face itself, or the family
// it is a configured alias of ("Arial" may be "Liberation Sans"); empty when
// none is installed or nothing can be drawn.
std::string InstalledFace(const std::string& face);

// Why nothing could be drawn (the drawing module could not be loaded), or
// empty when it could or nothing has tried to draw yet.
std::string DrawingUnavailableReason();

}  // namespace quillmark
