#pragma once

#include <wx/colour.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxWindow;

// The system's file, folder and colour dialogs and the desktop's opener,
// reached through calls that the windows take from their session, so that
// tests can answer in their place (the toolkit's own dialogs read their
// answers from the screen).
namespace quillmark {

enum class PathDialogKind { OpenFiles, OpenFile, SaveFile, Folder };

struct PathDialogRequest {
  PathDialogKind kind = PathDialogKind::OpenFile;
  std::string title;
  std::string folder;  // where the dialog starts
  std::string file;    // the name it proposes
  std::string filter;  // "title|patterns|title|patterns"; none for a folder
};

// The chosen paths in the dialog's order; none when it was cancelled.
using PathChooser = std::function<std::vector<std::string>(wxWindow* parent, const PathDialogRequest& request)>;

std::vector<std::string> ShowPathDialog(wxWindow* parent, const PathDialogRequest& request);

// Where a file or folder dialog opens: the folder asked for or its nearest
// existing parent, else the home folder. A dialog given no folder opens at
// the desktop's recent files, where a typed path is not taken.
std::string StartFolder(const std::string& wanted);

// The filter with every letter of its patterns matched in either case
// ("*.png" becomes "*.[pP][nN][gG]"), since the desktop's file dialogs match
// patterns case by case; the titles stay as they are.
std::string CaseInsensitiveFilter(std::string_view filter);

// The colour the user confirms, starting from `current` (also the first
// custom colour); nothing when the dialog is cancelled.
using ColourChooser = std::function<std::optional<wxColour>(wxWindow* parent, const wxColour& current)>;

std::optional<wxColour> ShowColourDialog(wxWindow* parent, const wxColour& current);

// Asks the desktop to open the file, web address or "mailto:" address with
// its default program and returns at once; false when no program could be
// started for it. Shows nothing.
using ExternalOpener = std::function<bool(const std::string& target)>;

// Sends a desktop notification (SendDesktopNotification); false where
// nothing could be sent.
using Notifier = std::function<bool(const std::string& title, const std::string& text)>;

bool OpenExternal(const std::string& target);

// A web or mail address, as opposed to a file.
bool IsAddress(const std::string& target);

}  // namespace quillmark
