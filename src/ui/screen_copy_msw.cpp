#include <dwmapi.h>

#include "ui/screen_copy.h"

namespace quillmark {

void ForgetLastScreenRead(wxScreenDC&) {}

// Windows 10 draws a window's frame narrower than the window: the rest of
// it is room to grab its edges, and shows what lies behind. Without the
// desktop compositor the window's rectangle is its frame.
wxRect VisibleFrame(const wxWindow& window) {
  RECT frame{};
  const HRESULT read =
      DwmGetWindowAttribute(static_cast<HWND>(window.GetHWND()), DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof frame);
  if (read == S_OK && frame.right > frame.left && frame.bottom > frame.top) {
    return wxRect(wxPoint(frame.left, frame.top), wxPoint(frame.right - 1, frame.bottom - 1));
  }
  return window.GetScreenRect();
}

}  // namespace quillmark
