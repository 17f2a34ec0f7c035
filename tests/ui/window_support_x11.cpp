// The window tests' helpers that read the X server: what it shows, and
// what its window manager is told.
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>

#include <unistd.h>

#include <cstdio>

#include "ui/screen_copy.h"
#include "window_support.h"

// Last: its macros (None, Status) would rename what the headers above declare.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace quillmark::test {

namespace {

// The screen's own pixels under the rectangle (in pixels of the screen, not
// of the toolkit's scaled units), from the X server.
wxImage ScreenPixels(const wxRect& area) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return wxImage();
  wxImage copy;
  if (XImage* pixels = XGetImage(display, DefaultRootWindow(display), area.x, area.y,
                                 static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes,
                                 ZPixmap)) {
    copy.Create(area.width, area.height);
    for (int y = 0; y < area.height; ++y) {
      for (int x = 0; x < area.width; ++x) {
        const unsigned long pixel = XGetPixel(pixels, x, y);
        copy.SetRGB(x, y, (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
      }
    }
    XDestroyImage(pixels);
  }
  XCloseDisplay(display);
  return copy;
}

}  // namespace

wxImage CaptureWindow(const wxWindow& window) {
  const double scale = window.GetContentScaleFactor();
  const wxRect area = window.GetScreenRect();
  if (scale == 1.0) return CopyFromScreen(area);
  const auto device = [scale](int units) { return static_cast<int>(units * scale); };
  return ScreenPixels({device(area.x), device(area.y), device(area.width), device(area.height)});
}

namespace {

// The X window of that name at or below `window`, or 0.
Window FindXWindow(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool found = title == name;
    XFree(name);
    if (found) return window;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i) found = FindXWindow(display, children[i], title);
  if (children) XFree(children);
  return found;
}

// Calls `look` with the X server's window of that title, if there is one.
void LookAtXWindow(const std::string& title, const std::function<void(Display*, Window)>& look) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  if (const Window window = FindXWindow(display, DefaultRootWindow(display), title)) look(display, window);
  XCloseDisplay(display);
}

// A property of 32-bit items, as the longs Xlib gives them in.
std::vector<unsigned long> LongsOf(Display* display, Window window, Atom property, Atom type) {
  std::vector<unsigned long> values;
  Atom given = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 1 << 22, False, type, &given, &format, &items, &after,
                         &data) == Success && data) {
    if (format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      values.assign(longs, longs + items);
    }
    XFree(data);
  }
  return values;
}

}  // namespace

std::vector<int> WindowIconSides(const std::string& title) {
  std::vector<int> sides;
  LookAtXWindow(title, [&](Display* display, Window window) {
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    const std::vector<unsigned long> values = LongsOf(display, window, icon, XA_CARDINAL);
    // Width, height and the pixels of each icon in turn.
    for (size_t at = 0; at + 2 <= values.size(); at += 2 + values[at] * values[at + 1]) {
      sides.push_back(static_cast<int>(values[at]));
    }
  });
  return sides;
}

wxRect SystemWindowPlace(const std::string& title) {
  wxRect place;
  LookAtXWindow(title, [&](Display* display, Window window) {
    XWindowAttributes attributes{};
    Window child = 0;
    int x = 0, y = 0;
    if (XGetWindowAttributes(display, window, &attributes) &&
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
      // In the toolkit's pixels, which a scaled screen holds more of.
      const double scale = wxDisplay().GetScaleFactor();
      const auto logical = [scale](int pixels) { return static_cast<int>(pixels / scale); };
      place = wxRect(logical(x), logical(y), logical(attributes.width), logical(attributes.height));
    }
  });
  return place;
}

WindowManagerHints ReadWindowManagerHints(const std::string& title) {
  WindowManagerHints hints;
  LookAtXWindow(title, [&](Display* display, Window window) {
    XSizeHints sizes{};
    long given = 0;
    if (XGetWMNormalHints(display, window, &sizes, &given)) {
      if (sizes.flags & PMinSize) hints.smallest = wxSize(sizes.min_width, sizes.min_height);
      if (sizes.flags & PMaxSize) hints.largest = wxSize(sizes.max_width, sizes.max_height);
    }
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Flags, functions, decorations, input mode, status.
    const std::vector<unsigned long> values = LongsOf(display, window, motif, motif);
    if (values.size() >= 3) {
      hints.motif = true;
      hints.functions = values[1];
      hints.decorations = values[2];
    }
  });
  return hints;
}

ForeignWindow::ForeignWindow() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  display_ = display;
  window_ = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
  XMapRaised(display, window_);
  XSync(display, False);
  XSetInputFocus(display, window_, RevertToPointerRoot, CurrentTime);
  XSync(display, False);
}

ForeignWindow::~ForeignWindow() {
  if (!display_) return;
  auto* display = static_cast<Display*>(display_);
  XDestroyWindow(display, window_);
  XCloseDisplay(display);
}

StandardErrorCapture::StandardErrorCapture() {
  char name[] = "/tmp/quillmark-stderr-XXXXXX";
  const int file = mkstemp(name);
  path_ = name;
  std::fflush(stderr);
  saved_ = dup(2);
  dup2(file, 2);
  close(file);
}

StandardErrorCapture::~StandardErrorCapture() {
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  unlink(path_.c_str());
}

}  // namespace quillmark::test
