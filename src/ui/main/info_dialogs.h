#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/session.h"

class wxWindow;

// The small dialogs of the Help menu and of the uninstall command.
namespace quillmark {

// A file type as the converter finder's address takes it: lower case, cut
// to 12 characters, then letters and digits only.
std::string FinderFileType(std::string_view typed);

// The finder's page for the pair, or nothing when either type is empty.
std::optional<std::string> FinderAddress(std::string_view from, std::string_view to);

// Find a File Converter: two file types, and the finder's page for them.
void ShowFindConverter(wxWindow& owner, WindowSession& session);

// The product, the maker's notice and the two links.
void ShowAbout(wxWindow& owner, WindowSession& session);

// The uninstall command's window: Next opens the maker's uninstall page
// while its box stays ticked.
void ShowUninstallWindow(WindowSession& session);

}  // namespace quillmark
