#pragma once

#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ui/main/commands.h"

// Helpers of the window tests, which run on a real display (Xvfb).
namespace quillmark::test {

// Lets the toolkit handle what is pending for a while.
void Pump(int milliseconds = 100);

// The window as it shows on the screen.
wxImage CaptureWindow(const wxWindow& window);

// Writes the window's picture as a PNG into the build's screenshots folder,
// for people to look at, once it has painted itself.
void SaveScreenshot(wxWindow& window, const std::string& name);
// The same, as the window shows now: for a window that has had its time to
// paint, from inside a callback of the toolkit (a nested wait for painting
// there leaves the screen stale afterwards).
void SaveScreenshotAsShown(const wxWindow& window, const std::string& name);

// A shown top-level window whose title begins with `title`, or none.
wxWindow* FindShownWindow(const std::string& title);

// X only: the sides of the icons that the window manager is offered for the
// shown window of that title (_NET_WM_ICON), read from the X server.
std::vector<int> WindowIconSides(const std::string& title);
// What a window manager reads of the shown window of that title: the
// smallest and largest sizes it may take (WM_NORMAL_HINTS; empty where not
// given), and the functions and decorations it asks for (_MOTIF_WM_HINTS).
struct WindowManagerHints {
  wxSize smallest, largest;
  bool motif = false;
  unsigned long functions = 0, decorations = 0;
};
WindowManagerHints ReadWindowManagerHints(const std::string& title);
// Where the system has the window of that title on the screen, in the
// toolkit's pixels; an empty rectangle when there is none. For the system's
// dialogs, which the toolkit knows no place of.
wxRect SystemWindowPlace(const std::string& title);

// A window of another program (another connection to the X server; on
// Windows, of a thread of its own) that takes the keyboard while it lives:
// the program's windows are then not active, as when the user works
// elsewhere.
class ForeignWindow {
 public:
  ForeignWindow();
  ~ForeignWindow();
  ForeignWindow(const ForeignWindow&) = delete;
  ForeignWindow& operator=(const ForeignWindow&) = delete;

 private:
  void* display_ = nullptr;
  std::uintptr_t window_ = 0;
  std::thread thread_;  // on Windows, the window's
};

// Sends the button's click as the toolkit would.
void Click(wxWindow* button);

// Chooses the command as a click on its menu entry does: a menu event
// through the window's own handling of events.
void Choose(wxWindow& window, Command command);

// Presses the key on the real keyboard (the X server's test extension), so
// that it reaches the focused control of the window and travels the
// toolkit's routing. Without a window manager the keyboard goes to the
// window under the pointer: the pointer moves over the window first.
void PressKey(const wxWindow& window, int keyCode, int modifiers = wxMOD_NONE);

// What the program writes on standard error while this lives.
class StandardErrorCapture {
 public:
  StandardErrorCapture();
  ~StandardErrorCapture();
  StandardErrorCapture(const StandardErrorCapture&) = delete;
  StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
  // Everything written so far.
  std::string Text() const;

 private:
  std::string path_;
  int saved_ = -1;
};

// Calls `act` with the window once, when one whose title begins with
// `title` has been shown for `settle` ms (checked every 10 ms while the
// toolkit runs).
class WhenShown {
 public:
  WhenShown(std::string title, std::function<void(wxWindow&)> act, int settle = 0);
  bool Happened() const { return happened_; }

 private:
  wxTimer timer_;
  int waited_ = 0;
  bool happened_ = false;
};

// What a message box showed.
struct Shown {
  std::string title, text;
  long style = 0;
  wxWindow* parent = nullptr;
};

// Answers a message box shown under wxTEST_DIALOG and records it.
// `whileShown`, when given, runs while the box is up, before the answer.
class AnswerBox : public wxExpectModalBase<wxMessageDialog, AnswerBox> {
 public:
  AnswerBox(int answer, Shown& shown, std::function<void()> whileShown = {})
      : answer_(answer), shown_(&shown), whileShown_(std::move(whileShown)) {}

 protected:
  int OnInvoked(wxMessageDialog* box) const override;

 private:
  int answer_;
  Shown* shown_;
  std::function<void()> whileShown_;
};

}  // namespace quillmark::test
