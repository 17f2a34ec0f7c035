#pragma once

#include <optional>
#include <string>

#include "ui/session.h"

// The screenshot command: a sample main window photographed for the
// product's pages, as quillmark1.jpg and its 180-pixel-wide thumbnail
// quillmark1x.jpg.
namespace quillmark {

// The folder the pictures go to: the given one, or the program's folder
// when none is given, ending in "/"; nothing when it is no existing folder.
std::optional<std::string> ScreenshotFolder(const std::string& given);

// Shows the sample window, copies it from the screen and writes the two
// pictures into the folder. Failures to write are not reported.
void MakeScreenshots(WindowSession& session, const std::string& folder);

}  // namespace quillmark
