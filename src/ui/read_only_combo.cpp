#include "ui/read_only_combo.h"


#ifdef __WXGTK__
#include <cairo.h>
#include <dlfcn.h>
#include <glib-object.h>
#endif

#include <algorithm>
#include <cstring>

namespace quillmark {

#ifdef __WXGTK__
namespace {

// GTK's own calls, from the GTK the toolkit loaded: its headers are no part
// of what the program is built with.
template <typename Call>
Call GtkCall(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, name));
}

using DataFunc = void (*)(void* layout, void* cell, void* model, void* iter, void* data);

// The bitmap as a surface of its pixels that draws at its scale.
cairo_surface_t* SurfaceOf(const wxBitmap& bitmap) {
  wxImage image = bitmap.ConvertToImage();
  if (!image.HasAlpha()) image.InitAlpha();
  const int width = image.GetWidth(), height = image.GetHeight();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + y * stride);
    for (int x = 0; x < width; ++x) {
      const uint32_t alpha = image.GetAlpha(x, y);
      // Premultiplied, as cairo keeps its pixels.
      const auto channel = [alpha](unsigned char value) { return (value * alpha + 127) / 255; };
      row[x] = alpha << 24 | channel(image.GetRed(x, y)) << 16 | channel(image.GetGreen(x, y)) << 8 |
               channel(image.GetBlue(x, y));
    }
  }
  cairo_surface_mark_dirty(surface);
  const double scale = bitmap.GetScaleFactor();
  cairo_surface_set_device_scale(surface, scale, scale);
  return surface;
}

}  // namespace

struct ReadOnlyBitmapCombo::Surfaces {
  ~Surfaces() {
    for (cairo_surface_t* surface : rows) {
      if (surface) cairo_surface_destroy(surface);
    }
  }
  // The row's surface for the picture's cell, drawn instead of its pixbuf.
  static void Draw(void*, void* cell, void* model, void* iter, void* data) {
    static const auto pathOf = GtkCall<void* (*)(void*, void*)>("gtk_tree_model_get_path");
    static const auto indices = GtkCall<int* (*)(void*)>("gtk_tree_path_get_indices");
    static const auto freePath = GtkCall<void (*)(void*)>("gtk_tree_path_free");
    const auto& rows = static_cast<Surfaces*>(data)->rows;
    void* path = pathOf(model, iter);
    const int row = path ? indices(path)[0] : -1;
    if (path) freePath(path);
    if (row >= 0 && static_cast<size_t>(row) < rows.size() && rows[static_cast<size_t>(row)]) {
      g_object_set(cell, "surface", rows[static_cast<size_t>(row)], nullptr);
    }
  }
  std::vector<cairo_surface_t*> rows;
};

ReadOnlyBitmapCombo::ReadOnlyBitmapCombo(wxWindow* parent, wxPoint place, wxSize size)
    : wxBitmapComboBox(parent, wxID_ANY, wxEmptyString, place, size, 0, nullptr, wxCB_READONLY),
      surfaces_(std::make_unique<Surfaces>()) {
  static const auto cells = GtkCall<GList* (*)(void*)>("gtk_cell_layout_get_cells");
  static const auto draw = GtkCall<void (*)(void*, void*, DataFunc, void*, void*)>("gtk_cell_layout_set_cell_data_func");
  if (!cells || !draw || !GetHandle()) return;
  GList* renderers = cells(GetHandle());
  for (GList* entry = renderers; entry; entry = entry->next) {
    if (std::strcmp(G_OBJECT_TYPE_NAME(entry->data), "GtkCellRendererPixbuf") == 0) {
      draw(GetHandle(), entry->data, &Surfaces::Draw, surfaces_.get(), nullptr);
    }
  }
  g_list_free(renderers);
}

ReadOnlyBitmapCombo::~ReadOnlyBitmapCombo() = default;

void ReadOnlyBitmapCombo::SetItemBitmap(unsigned int n, const wxBitmapBundle& bitmap) {
  std::vector<cairo_surface_t*>& rows = surfaces_->rows;
  if (rows.size() <= n) rows.resize(n + 1, nullptr);
  if (rows[n]) cairo_surface_destroy(std::exchange(rows[n], nullptr));
  const wxBitmap shown = bitmap.GetBitmapFor(this);
  if (shown.IsOk() && shown.GetScaleFactor() > 1.0) rows[n] = SurfaceOf(shown);
  wxBitmapComboBox::SetItemBitmap(n, bitmap);
}

#else

// The system's combo draws each bitmap at its own pixels.
struct ReadOnlyBitmapCombo::Surfaces {};

ReadOnlyBitmapCombo::ReadOnlyBitmapCombo(wxWindow* parent, wxPoint place, wxSize size)
    : wxBitmapComboBox(parent, wxID_ANY, wxEmptyString, place, size, 0, nullptr, wxCB_READONLY) {}

ReadOnlyBitmapCombo::~ReadOnlyBitmapCombo() = default;

void ReadOnlyBitmapCombo::SetItemBitmap(unsigned int n, const wxBitmapBundle& bitmap) {
  wxBitmapComboBox::SetItemBitmap(n, bitmap);
}

#ifdef __WXMSW__
// The toolkit can lose its pictures' size once an entry without a picture
// came first, and sets the room before the text only when the control is
// made or grows: the pictures would be drawn over the text.
bool ReadOnlyBitmapCombo::MSWOnDraw(WXDRAWITEMSTRUCT* item) {
  if (m_usedImgSize.x < 0) {
    const auto shown = std::ranges::find_if(m_bitmapbundles, &wxBitmapBundle::IsOk);
    if (shown != m_bitmapbundles.end()) m_usedImgSize = shown->GetPreferredLogicalSizeFor(this);
  }
  if (m_usedImgSize.x > 0 && m_imgAreaWidth == 0) DetermineIndent();
  return wxBitmapComboBox::MSWOnDraw(item);
}
#endif

#endif

}  // namespace quillmark
