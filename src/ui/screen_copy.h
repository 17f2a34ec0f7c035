#pragma once

#include <wx/dcscreen.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/window.h>

// Pictures of what the screen shows.
namespace quillmark {

// The screen's pixels under the rectangle, as they are now; an invalid
// image where the screen cannot be read.
wxImage CopyFromScreen(const wxRect& area);

// The whole top-level window, its frame included, as the screen shows it;
// an invalid image where part of it lies beyond its screen.
wxImage CopyOfWindow(const wxWindow& window);

// What each system needs for the two (screen_copy_gtk.cpp, _msw.cpp): the
// screen read anew, and where the window's visible frame lies.
void ForgetLastScreenRead(wxScreenDC& screen);
wxRect VisibleFrame(const wxWindow& window);

}  // namespace quillmark
