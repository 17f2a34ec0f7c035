/*
 * Drives the program's windows from a test: runs the event loop for a while, sends commands,
 * clicks and keys, and saves pictures. Commands and clicks run their handlers before they return,
 * so a watcher for a modal window they open has to be set up first. Simulated keys go through the
 * system's input instead, and need events pumped afterwards to arrive.
 */
#include "window_support.h"

#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ui/wx_text.h"

namespace quillmark::test {

void Pump(int milliseconds) {
  wxGUIEventLoop loop;
  wxTimer timer;
  // A modal window the pumped events opened runs a loop inside this one:
  // this one ends once that one has.
  timer.Bind(wxEVT_TIMER, [&loop, &timer](wxTimerEvent&) {
    // The timer fires once per start, so it is started again while an inner loop is active:
    // Pump(50) with a modal window closed after 200 ms ends some 10 ms later.
    if (loop.IsRunning()) {
      loop.Exit();
    } else {
      timer.StartOnce(10);
    }
  });
  timer.StartOnce(milliseconds);
  loop.Run();
}

void SaveScreenshot(wxWindow& window, const std::string& name) {
  // The screen shows the window once it has painted itself.
  window.Refresh();
  window.Update();
  Pump(300);
  SaveScreenshotAsShown(window, name);
}

void SaveScreenshotAsShown(const wxWindow& window, const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(QUILLMARK_SCREENSHOTS);
  std::filesystem::create_directories(folder);
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler());
  CaptureWindow(window).SaveFile((folder / (name + ".png")).string(), wxBITMAP_TYPE_PNG);
}

// Compares only the start of the title, so "Preferences" also finds "Preferences..."; the first
// shown match wins.
wxWindow* FindShownWindow(const std::string& title) {
  for (wxWindow* window : wxTopLevelWindows) {
    const auto* frame = dynamic_cast<wxTopLevelWindow*>(window);
    if (frame && frame->IsShown() && FromWx(frame->GetTitle()).starts_with(title)) return window;
  }
  return nullptr;
}

void Choose(wxWindow& window, Command command) {
  wxCommandEvent event(wxEVT_MENU, WindowId(command));
  event.SetEventObject(&window);
  window.ProcessWindowEvent(event);
}

void Click(wxWindow* button) {
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->ProcessWindowEvent(click);
}

std::string StandardErrorCapture::Text() const {
  // Text still in the stream's buffer would be missing from the file.
  std::fflush(stderr);
  std::ifstream file(path_, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void PressKey(const wxWindow& window, int keyCode, int modifiers) {
  wxUIActionSimulator keyboard;
  const wxRect place = wxGetTopLevelParent(const_cast<wxWindow*>(&window))->GetScreenRect();
  keyboard.MouseMove(place.GetLeft() + place.GetWidth() / 2, place.GetTop() + 5);
  keyboard.Char(keyCode, modifiers);
}

WhenShown::WhenShown(std::string title, std::function<void(wxWindow&)> act, int settle) {
  constexpr int kTick = 10;
  timer_.Bind(wxEVT_TIMER, [this, title = std::move(title), act = std::move(act), settle](wxTimerEvent&) {
    wxWindow* window = FindShownWindow(title);
    if (!window) return;
    waited_ += kTick;
    // Only ticks that find the window count: a settle of 100 acts on the 11th (110 > 100), 0 on
    // the first.
    if (waited_ <= settle) return;
    // Stopped before the call: an event loop run by act would otherwise let further ticks call it
    // again.
    timer_.Stop();
    happened_ = true;
    act(*window);
  });
  timer_.Start(kTick);
}

int AnswerBox::OnInvoked(wxMessageDialog* box) const {
  *shown_ = {FromWx(box->GetTitle()), FromWx(box->GetMessage()), box->GetMessageDialogStyle(), box->GetParent()};
  // Runs after the box is recorded, so the callback can already read its texts.
  if (whileShown_) whileShown_();
  return answer_;
}

}  // namespace quillmark::test
