#pragma once

#include <wx/image.h>
#include <wx/window.h>

#include <string>

// Helpers of the window tests, which run on a real display (Xvfb).
namespace quillmark::test {

// Lets the toolkit handle what is pending for a while.
void Pump(int milliseconds = 100);

// The window as it shows on the screen.
wxImage CaptureWindow(const wxWindow& window);

// Writes the window's picture as a PNG into the build's screenshots folder,
// for people to look at.
void SaveScreenshot(wxWindow& window, const std::string& name);

}  // namespace quillmark::test
