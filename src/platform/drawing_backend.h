#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing.h"

// What the drawing module implements behind Surface and Font. The module
// (Cairo, Pango, fontconfig and their libraries) is loaded the first time
// something is drawn, so a conversion without frame or watermark never
// pays for loading it.
namespace quillmark {

class FontBackend {
 public:
  virtual ~FontBackend() = default;
};

class SurfaceBackend {
 public:
  virtual ~SurfaceBackend() = default;
  virtual void FillRectangle(double x, double y, double width, double height, Rgba colour) = 0;
  virtual bool FillPath(std::string_view path, Rgba colour) = 0;
  virtual void Fill(Rgba colour) = 0;
  virtual void DrawSurface(const SurfaceBackend& source, double x, double y, uint8_t opacity) = 0;
  virtual void DrawText(const FontBackend& font, std::string_view text, double x, double y,
                        Rgba colour, TextMode mode) = 0;
  virtual void WritePixels(const uint8_t* bgra, size_t stride) = 0;
  virtual void ReadRows(int first, int count, uint8_t* bgra, std::ptrdiff_t stride) const = 0;
  virtual std::vector<uint8_t> EncodePng() const = 0;
};

class DrawingBackend {
 public:
  virtual ~DrawingBackend() = default;
  // Null when the surface cannot be made (no memory).
  virtual std::unique_ptr<SurfaceBackend> CreateSurface(int width, int height) const = 0;
  // Null when the face does not exist on this system.
  virtual std::unique_ptr<FontBackend> LoadFont(const std::string& face, int sizePoints,
                                                FontStyle style, FontEffect effect) const = 0;
  virtual TextExtent MeasureText(const FontBackend& font, std::string_view text,
                                 TextMode mode) const = 0;
  virtual std::string InstalledFace(const std::string& face) const = 0;
};

// The module, in the program's folder, and its one exported function, which
// returns the backend (a `const DrawingBackend*` that lives as long as the
// process).
inline constexpr char kDrawingModule[] = "quillmark-drawing";
inline constexpr char kDrawingEntry[] = "QuillmarkDrawingBackend";

}  // namespace quillmark
