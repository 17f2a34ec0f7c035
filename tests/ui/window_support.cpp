#include "window_support.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/timer.h>

#include <filesystem>

namespace quillmark::test {

void Pump(int milliseconds) {
  wxGUIEventLoop loop;
  wxTimer timer;
  timer.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
  timer.StartOnce(milliseconds);
  loop.Run();
}

wxImage CaptureWindow(const wxWindow& window) {
  const wxRect area = window.GetScreenRect();
  wxBitmap copy(area.GetSize(), 24);
  wxMemoryDC memory(copy);
  wxScreenDC screen;
  memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
  memory.SelectObject(wxNullBitmap);
  return copy.ConvertToImage();
}

void SaveScreenshot(wxWindow& window, const std::string& name) {
  // The screen shows the window once it has painted itself.
  window.Refresh();
  window.Update();
  Pump(300);
  const std::filesystem::path folder = std::filesystem::path(QUILLMARK_SCREENSHOTS);
  std::filesystem::create_directories(folder);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler());
  CaptureWindow(window).SaveFile((folder / (name + ".png")).string(), wxBITMAP_TYPE_PNG);
}

}  // namespace quillmark::test
