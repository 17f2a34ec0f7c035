// The drawing module: Cairo, Pango and fontconfig behind the drawing
// backend. Built as a shared module of its own and loaded on first use.
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>

#include "platform/drawing_backend.h"
#include "platform/module_entry.h"
#include "platform/text.h"

namespace quillmark {
namespace {

// Ends the context on every way out of a drawing call, early returns included. Each call makes its
// own, so an operator or antialias mode set in one never reaches the next.
struct CairoContext {
  explicit CairoContext(cairo_surface_t* surface) : cr(cairo_create(surface)) {}
  ~CairoContext() { cairo_destroy(cr); }
  CairoContext(const CairoContext&) = delete;
  CairoContext& operator=(const CairoContext&) = delete;
  cairo_t* cr;
};

// Cairo takes straight colour from 0 to 1 here and multiplies by alpha itself, so the channels
// must not be premultiplied beforehand.
void SetColour(cairo_t* cr, Rgba colour) {
  cairo_set_source_rgba(cr, colour.red / 255.0, colour.green / 255.0, colour.blue / 255.0,
                        colour.alpha / 255.0);
}

// The empty pattern matches every font, and the object set asks for family names alone. One font
// can carry several, so the inner loop counts up until fontconfig has no further value. Names are
// lowered to make the lookup ignore case.
std::set<std::string> InstalledFamilies() {
  std::set<std::string> families;
  FcPattern* all = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, all, objects);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      // The string belongs to the font set, so it is copied before the set is destroyed.
      families.insert(ToLower(reinterpret_cast<const char*>(family)));
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(all);
  return families;
}

// The requested family and the configured aliases of it (Arial -> Liberation
// Sans): fontconfig binds those strongly, and the default fallback weakly.
std::vector<std::string> FamilyAndAliases(const std::string& face) {
  std::vector<std::string> families;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
  // Applies the configured rules to the pattern, which adds the aliases and fallbacks as further
  // family values beside the requested one.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcPatternIter iter;
  FcPatternIterStart(pattern, &iter);
  do {
    const char* object = FcPatternIterGetObject(pattern, &iter);
    // In a do-while loop, continue jumps to the condition, so the iterator still moves on to the
    // next object.
    if (!object || std::strcmp(object, FC_FAMILY) != 0) continue;
    for (int i = 0; i < FcPatternIterValueCount(pattern, &iter); ++i) {
      FcValue value;
      FcValueBinding binding;
      if (FcPatternIterGetValue(pattern, &iter, i, &value, &binding) == FcResultMatch &&
          value.type == FcTypeString && binding != FcValueBindingWeak) {
        families.emplace_back(reinterpret_cast<const char*>(value.u.s));
      }
    }
  } while (FcPatternIterNext(pattern, &iter));
  FcPatternDestroy(pattern);
  return families;
}

// The installed family the face is, or is a configured alias of; empty
// when only the fallback would answer it.
std::string InstalledFamilyOf(const std::string& face) {
  // Without a working fontconfig no face counts as installed, and LoadFont then returns null.
  if (!FcInit()) return {};
  const std::set<std::string> installed = InstalledFamilies();
  // The first installed name in the pattern's order wins. It is returned as the pattern spells it,
  // not in the lowered form used to compare.
  for (const std::string& family : FamilyAndAliases(face)) {
    if (installed.contains(ToLower(family))) return family;
  }
  return {};
}

bool FaceExists(const std::string& face) { return !InstalledFamilyOf(face).empty(); }

// Owns the Pango description from construction on and frees it once; copying is barred because two
// owners would free it twice. The effect is kept apart since a description cannot hold underline
// or strikeout, and CreateLayout adds it as an attribute.
class CairoFont : public FontBackend {
 public:
  CairoFont(PangoFontDescription* description, FontEffect effect)
      : description_(description), effect_(effect) {}
  ~CairoFont() override { pango_font_description_free(description_); }
  CairoFont(const CairoFont&) = delete;
  CairoFont& operator=(const CairoFont&) = delete;

  const PangoFontDescription* Description() const { return description_; }
  FontEffect Effect() const { return effect_; }

 private:
  PangoFontDescription* description_;
  FontEffect effect_;
};

// A Pango layout of one line of text on `cr`, in the font and text mode.
PangoLayout* CreateLayout(cairo_t* cr, const FontBackend& backend, std::string_view text, TextMode mode) {
  // The cast is unchecked: only fonts made by this backend's LoadFont may be passed in.
  const auto& font = static_cast<const CairoFont&>(backend);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  cairo_font_options_t* options = cairo_font_options_create();
  // Raster text gets hard-edged glyphs with metrics hinted to whole pixels; the other mode gets
  // grey smoothing.
  if (mode == TextMode::Raster) {
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
  } else {
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  }
  PangoContext* context = pango_layout_get_context(layout);
  pango_cairo_context_set_font_options(context, options);
  pango_cairo_context_set_resolution(context, 96);
  cairo_font_options_destroy(options);
  // The layout has to be told that its context changed, or it may keep what it worked out with the
  // earlier options.
  pango_layout_context_changed(layout);
  pango_layout_set_font_description(layout, font.Description());
  // The length is passed because a string view need not end in a null character.
  pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
  if (font.Effect() != FontEffect::None) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, font.Effect() == FontEffect::Underline
                                           ? pango_attr_underline_new(PANGO_UNDERLINE_SINGLE)
                                           : pango_attr_strikethrough_new(TRUE));
    // The layout takes its own reference to the list, so ours is dropped straight after.
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
  }
  // The caller owns the layout and must release it with g_object_unref.
  return layout;
}

// Reads one number of a path; repeated signs each flip it ("--5" is 5).
bool ReadNumber(std::string_view& text, double& value) {
  // On success the view is moved past the number. On failure it may already have lost its signs,
  // so the caller cannot retry from the same place.
  text = Trim(text, " ,");
  bool negative = false;
  while (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative ^= text.front() == '-';
    text.remove_prefix(1);
  }
  size_t length = 0;
  while (length < text.size() && (std::isdigit(static_cast<unsigned char>(text[length])) || text[length] == '.')) {
    ++length;
  }
  if (length == 0) return false;
  // The digits are copied because strtod needs a terminated string and would otherwise read on
  // past the view.
  value = std::strtod(std::string(text.substr(0, length)).c_str(), nullptr);
  if (negative) value = -value;
  text.remove_prefix(length);
  return true;
}

// Understands M with an absolute point, l with a relative one, and Z or z. "M10,10l5,0l0,5z" runs
// through (10,10), (15,10) and (15,15), then closes. Every pair needs its own letter: in "l5,0
// 0,5" the second pair's 0 is read as a command and refused. An empty path returns false as well.
bool TracePath(cairo_t* cr, std::string_view path) {
  bool started = false;
  while (!(path = Trim(path, " ,")).empty()) {
    const char command = path.front();
    path.remove_prefix(1);
    double x = 0, y = 0;
    if (command == 'Z' || command == 'z') {
      // Closing or drawing a line needs a current point, which only an M sets.
      if (!started) return false;
      cairo_close_path(cr);
    } else if ((command == 'M' || command == 'l') && ReadNumber(path, x) && ReadNumber(path, y)) {
      if (command == 'M') {
        cairo_move_to(cr, x, y);
        started = true;
      } else if (started) {
        cairo_rel_line_to(cr, x, y);
      } else {
        return false;
      }
    } else {
      return false;
    }
  }
  return started;
}

// Stores a premultiplied Cairo pixel as straight B, G, R, A, rounding as
// Cairo's PNG writer does.
void StoreStraight(uint32_t pixel, uint8_t* out) {
  // Alpha 128 with a stored 64 gives (64 * 255 + 64) / 128 = 128. Alpha 0 is handled apart, as it
  // would divide by zero, and yields black.
  const uint32_t alpha = pixel >> 24;
  const auto straight = [alpha](uint32_t c) {
    if (alpha == 255) return static_cast<uint8_t>(c);
    return static_cast<uint8_t>(alpha == 0 ? 0 : (c * 255 + alpha / 2) / alpha);
  };
  out[0] = straight(pixel & 0xFF);
  out[1] = straight((pixel >> 8) & 0xFF);
  out[2] = straight((pixel >> 16) & 0xFF);
  out[3] = static_cast<uint8_t>(alpha);
}

// Takes over the Cairo surface and destroys it at the end. Width and height must be the surface's
// own, since the pixel loops run by them without asking Cairo.
class CairoSurface : public SurfaceBackend {
 public:
  CairoSurface(cairo_surface_t* surface, int width, int height)
      : surface_(surface), width_(width), height_(height) {}
  ~CairoSurface() override { cairo_surface_destroy(surface_); }
  CairoSurface(const CairoSurface&) = delete;
  CairoSurface& operator=(const CairoSurface&) = delete;

  void FillRectangle(double x, double y, double width, double height, Rgba colour) override {
    CairoContext context(surface_);
    // Without smoothing each pixel is either filled or left, so the edges stay hard.
    cairo_set_antialias(context.cr, CAIRO_ANTIALIAS_NONE);
    SetColour(context.cr, colour);
    cairo_rectangle(context.cr, x, y, width, height);
    cairo_fill(context.cr);
  }

  bool FillPath(std::string_view path, Rgba colour) override {
    CairoContext context(surface_);
    cairo_set_antialias(context.cr, CAIRO_ANTIALIAS_NONE);
    // The whole path is traced before anything is filled, so a malformed one leaves the surface
    // untouched.
    if (!TracePath(context.cr, path)) return false;
    SetColour(context.cr, colour);
    cairo_fill(context.cr);
    return true;
  }

  void Fill(Rgba colour) override {
    CairoContext context(surface_);
    // Replaces the pixels, alpha included, instead of blending, so a fully transparent colour
    // clears the surface.
    cairo_set_operator(context.cr, CAIRO_OPERATOR_SOURCE);
    SetColour(context.cr, colour);
    cairo_paint(context.cr);
  }

  void DrawSurface(const SurfaceBackend& source, double x, double y, uint8_t opacity) override {
    CairoContext context(surface_);
    // The source must come from this backend, as the cast is unchecked. Its top left corner lands
    // at (x, y), and nothing is painted beyond its edges.
    cairo_set_source_surface(context.cr, static_cast<const CairoSurface&>(source).surface_, x, y);
    cairo_paint_with_alpha(context.cr, opacity / 255.0);
  }

  void DrawText(const FontBackend& font, std::string_view text, double x, double y, Rgba colour,
                TextMode mode) override {
    CairoContext context(surface_);
    // Raster glyph pixels take the colour and its alpha as given, rather than being blended with
    // what lies beneath.
    if (mode == TextMode::Raster) cairo_set_operator(context.cr, CAIRO_OPERATOR_SOURCE);
    PangoLayout* layout = CreateLayout(context.cr, font, text, mode);
    SetColour(context.cr, colour);
    // For a Pango layout this point is the top left corner of the text, not its baseline.
    cairo_move_to(context.cr, x, y);
    pango_cairo_show_layout(context.cr, layout);
    g_object_unref(layout);
  }

  void WritePixels(const uint8_t* bgra, size_t stride) override {
    // Pending drawing must be finished before the memory is touched directly, and Cairo told of
    // the change afterwards, or it may work from stale pixels.
    cairo_surface_flush(surface_);
    unsigned char* data = cairo_image_surface_get_data(surface_);
    const int targetStride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < height_; ++y) {
      const uint8_t* in = bgra + static_cast<size_t>(y) * stride;
      auto* out = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * targetStride);
      for (int x = 0; x < width_; ++x, in += 4) {
        // Cairo keeps colours premultiplied by alpha.
        const uint32_t a = in[3];
        // Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. A full 255 gives
        // exactly alpha, so no channel exceeds it, as Cairo's format demands.
        const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
        out[x] = a << 24 | scale(in[2]) << 16 | scale(in[1]) << 8 | scale(in[0]);
      }
    }
    cairo_surface_mark_dirty(surface_);
  }

  // The rows from `first` on must lie within the surface; nothing here checks that. The stride is
  // signed, so a negative one fills a bottom-up picture when `bgra` points at its last row in
  // memory.
  void ReadRows(int first, int count, uint8_t* bgra, std::ptrdiff_t stride) const override {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int sourceStride = cairo_image_surface_get_stride(surface_);
    for (int y = 0; y < count; ++y) {
      const auto* in = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(first + y) * sourceStride);
      uint8_t* out = bgra + y * stride;
      if constexpr (std::endian::native == std::endian::little) {
        // The pixels lie as B, G, R, A in memory: copy the row, then redo
        // the few that are not opaque.
        std::memcpy(out, in, static_cast<size_t>(width_) * 4);
        // Reads from Cairo's memory, not from the copy, so overwriting the output is harmless.
        for (int x = 0; x < width_; ++x) {
          if (in[x] >> 24 != 255) StoreStraight(in[x], out + 4 * x);
        }
      } else {
        for (int x = 0; x < width_; ++x) StoreStraight(in[x], out + 4 * x);
      }
    }
  }

  std::vector<uint8_t> EncodePng() const override {
    std::vector<uint8_t> png;
    // The lambda captures nothing so that it can serve as a C callback; the vector travels through
    // the closure pointer and grows with each piece Cairo hands over.
    const auto write = [](void* closure, const unsigned char* data, unsigned int length) {
      auto* out = static_cast<std::vector<uint8_t>*>(closure);
      out->insert(out->end(), data, data + length);
      return CAIRO_STATUS_SUCCESS;
    };
    // A partly written PNG is thrown away, so empty means failure.
    if (cairo_surface_write_to_png_stream(surface_, write, &png) != CAIRO_STATUS_SUCCESS) png.clear();
    return png;
  }

 private:
  cairo_surface_t* surface_;
  int width_;
  int height_;
};

class CairoDrawing : public DrawingBackend {
 public:
  std::unique_ptr<SurfaceBackend> CreateSurface(int width, int height) const override {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo reports failure through an error surface rather than null, and that one has to be
    // released too.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(surface);
      return nullptr;
    }
    return std::make_unique<CairoSurface>(surface, width, height);
  }

  // Returns null for a blank face, a size of zero or less, or a face that only the fallback would
  // answer. Sizes become pixels, then Pango units: 12 points are 16 pixels, or 16384 units.
  std::unique_ptr<FontBackend> LoadFont(const std::string& face, int sizePoints, FontStyle style,
                                        FontEffect effect) const override {
    if (Trim(face).empty() || sizePoints <= 0 || !FaceExists(face)) return nullptr;
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, face.c_str());
    // Points at 96 dots per inch, as the Windows edition draws them.
    pango_font_description_set_absolute_size(description, sizePoints * 96.0 / 72.0 * PANGO_SCALE);
    const bool bold = style == FontStyle::Bold || style == FontStyle::BoldItalic;
    const bool italic = style == FontStyle::Italic || style == FontStyle::BoldItalic;
    pango_font_description_set_weight(description, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(description, italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The font owns the description from here on, so it is not freed in this method.
    auto font = std::make_unique<CairoFont>(description, effect);
    // Pango sets fontconfig up and sorts the fonts on threads of its own,
    // and aborts the program when it cannot start them: let that happen
    // now, while the job is prepared, not while pictures take the memory.
    for (const TextMode mode : {TextMode::Raster, TextMode::Vector}) MeasureText(*font, "Quillmark", mode);
    return font;
  }

  std::string InstalledFace(const std::string& face) const override { return InstalledFamilyOf(face); }

  // Lays the text out just as DrawText does, through CreateLayout, so the size fits what is drawn
  // later. The surface exists only to supply a context; nothing is painted on it, so its own size
  // does not matter.
  TextExtent MeasureText(const FontBackend& font, std::string_view text, TextMode mode) const override {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    CairoContext context(scratch);
    PangoLayout* layout = CreateLayout(context.cr, font, text, mode);
    TextExtent extent;
    PangoRectangle logical;
    // Raster extents come in whole pixels. The other mode keeps fractions: 10752 Pango units are
    // 10.5 pixels.
    if (mode == TextMode::Raster) {
      pango_layout_get_pixel_extents(layout, nullptr, &logical);
      extent = {static_cast<double>(logical.width), static_cast<double>(logical.height)};
    } else {
      pango_layout_get_extents(layout, nullptr, &logical);
      extent = {static_cast<double>(logical.width) / PANGO_SCALE,
                static_cast<double>(logical.height) / PANGO_SCALE};
    }
    g_object_unref(layout);
    // The context still holds a reference to the surface, so its later release at the end of the
    // scope is in order.
    cairo_surface_destroy(scratch);
    return extent;
  }
};

}  // namespace
}  // namespace quillmark

// One stateless backend, built at the first call, serves every caller; it stays owned by the
// module and must not be deleted.
QUILLMARK_MODULE_ENTRY const quillmark::DrawingBackend* QuillmarkDrawingBackend() {
  static const quillmark::CairoDrawing backend;
  return &backend;
}
