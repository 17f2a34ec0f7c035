#pragma once

#include <functional>
#include <string>
#include <vector>

class wxWindow;

// The system's file and folder dialogs, reached through one call that the
// windows take from their session, so that tests can answer in their place.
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

}  // namespace quillmark
