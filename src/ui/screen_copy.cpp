#include "ui/screen_copy.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>

namespace quillmark {

wxImage CopyFromScreen(const wxRect& area) {
  if (area.IsEmpty()) return wxImage();
  wxBitmap copy(area.GetSize(), 24);
  wxMemoryDC memory(copy);
  wxScreenDC screen;
  ForgetLastScreenRead(screen);
  if (!memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y)) return wxImage();
  memory.SelectObject(wxNullBitmap);
  return copy.ConvertToImage();
}

// A window partly beyond its screen would come out black there: none is
// copied then.
wxImage CopyOfWindow(const wxWindow& window) {
  const wxRect frame = VisibleFrame(window);
  const int display = wxDisplay::GetFromWindow(&window);
  if (display == wxNOT_FOUND || !wxDisplay(static_cast<unsigned>(display)).GetGeometry().Contains(frame)) {
    return wxImage();
  }
  return CopyFromScreen(frame);
}

}  // namespace quillmark
