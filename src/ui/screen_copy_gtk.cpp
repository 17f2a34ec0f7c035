#include <wx/graphics.h>

#include <cairo.h>

#include "ui/screen_copy.h"

namespace quillmark {

// The drawing library keeps the picture it read from the screen last and
// hands it out again unless told that the screen has changed.
void ForgetLastScreenRead(wxScreenDC& screen) {
  if (wxGraphicsContext* context = screen.GetGraphicsContext()) {
    if (auto* cairo = static_cast<cairo_t*>(context->GetNativeContext())) cairo_surface_mark_dirty(cairo_get_target(cairo));
  }
}

wxRect VisibleFrame(const wxWindow& window) { return window.GetScreenRect(); }

}  // namespace quillmark
