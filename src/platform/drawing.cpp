/*
 * Passes fonts and surfaces on to a drawing backend that lives in a separately loaded module. The
 * first call that needs the backend loads it, and the outcome, success or failure, is kept for the
 * rest of the run. Without a backend, fonts load as null and surfaces stay empty; drawing on an
 * empty surface does nothing, or returns false or an empty result.
 */
#include "platform/drawing.h"

#include <atomic>
#include <string>
#include <utility>

#include "platform/drawing_backend.h"
#include "platform/module.h"

namespace quillmark {
namespace {

// The module once it is loaded, or why it could not be.
struct DrawingModule {
  const DrawingBackend* backend = nullptr;
  std::string failure;
};

DrawingModule OpenDrawingModule() {
  DrawingModule module;
  if (void* entry = LoadModuleEntry(kDrawingModule, kDrawingEntry, module.failure)) {
    using Entry = const DrawingBackend* (*)();
    // The loader gives an untyped address, so this signature must match the exported entry
    // function by hand.
    module.backend = reinterpret_cast<Entry>(entry)();
  }
  return module;
}

// Lets DrawingUnavailableReason tell "not tried yet" from "failed" without starting a load itself.
std::atomic<bool> moduleTried{false};

// Loaded once, on first use, by whichever thread draws first.
const DrawingModule& LoadedModule() {
  // The flag is set before the load begins. A thread that sees it during the load waits here, as
  // C++ makes other threads wait for a static being initialised, and then reads the finished
  // result.
  static const DrawingModule module = (moduleTried = true, OpenDrawingModule());
  return module;
}

const DrawingBackend* Drawing() { return LoadedModule().backend; }

}  // namespace

Font::Font(std::unique_ptr<FontBackend> backend) : backend_(std::move(backend)) {}

Font::~Font() = default;

std::shared_ptr<const Font> Font::Load(const std::string& face, int sizePoints, FontStyle style,
                                       FontEffect effect) {
  const DrawingBackend* backend = Drawing();
  std::unique_ptr<FontBackend> loaded = backend ? backend->LoadFont(face, sizePoints, style, effect) : nullptr;
  if (!loaded) return nullptr;
  return std::shared_ptr<const Font>(new Font(std::move(loaded)));
}

Surface::Surface(int width, int height) {
  // A refused size leaves the surface without a backend, and so does a failed creation below. The
  // size is stored only once there is a backend.
  if (width <= 0 || height <= 0 || width > kLargestSurfaceSide || height > kLargestSurfaceSide) return;
  const DrawingBackend* backend = Drawing();
  if (!backend) return;
  backend_ = backend->CreateSurface(width, height);
  if (!backend_) return;
  width_ = width;
  height_ = height;
}

Surface::~Surface() = default;

// The source loses its backend, so its drawing methods do nothing from then on, though its width
// and height stay as they were.
Surface::Surface(Surface&& other) noexcept
    : backend_(std::move(other.backend_)), width_(other.width_), height_(other.height_) {}

void Surface::FillRectangle(double x, double y, double width, double height, Rgba colour) {
  if (backend_) backend_->FillRectangle(x, y, width, height, colour);
}

bool Surface::FillPath(std::string_view path, Rgba colour) {
  return backend_ && backend_->FillPath(path, colour);
}

void Surface::Fill(Rgba colour) {
  if (backend_) backend_->Fill(colour);
}

void Surface::DrawSurface(const Surface& source, double x, double y, uint8_t opacity) {
  if (backend_ && source.backend_) backend_->DrawSurface(*source.backend_, x, y, opacity);
}

void Surface::DrawText(const Font& font, std::string_view text, double x, double y, Rgba colour,
                       TextMode mode) {
  if (backend_) backend_->DrawText(font.Backend(), text, x, y, colour, mode);
}

void Surface::WritePixels(const uint8_t* bgra, size_t stride) {
  if (backend_) backend_->WritePixels(bgra, stride);
}

void Surface::ReadPixels(uint8_t* bgra, std::ptrdiff_t stride) const {
  ReadRows(0, height_, bgra, stride);
}

void Surface::ReadRows(int first, int count, uint8_t* bgra, std::ptrdiff_t stride) const {
  // Subtracting avoids the overflow that first + count could cause: with 100 rows and first at 90,
  // count may be at most 10. A range outside the surface leaves the buffer untouched.
  if (backend_ && first >= 0 && count >= 0 && count <= height_ - first) {
    backend_->ReadRows(first, count, bgra, stride);
  }
}

std::vector<uint8_t> Surface::EncodePng() const {
  return backend_ ? backend_->EncodePng() : std::vector<uint8_t>();
}

// Empty when nothing has been tried yet as well as when the load gave no failure text.
std::string DrawingUnavailableReason() { return moduleTried ? LoadedModule().failure : std::string(); }

std::string InstalledFace(const std::string& face) {
  const DrawingBackend* backend = Drawing();
  return backend ? backend->InstalledFace(face) : std::string();
}

TextExtent MeasureText(const Font& font, std::string_view text, TextMode mode) {
  // A font exists only when the backend loaded it.
  return Drawing()->MeasureText(font.Backend(), text, mode);
}

}  // namespace quillmark
