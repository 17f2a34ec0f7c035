/*
 * Shows the toolkit's modal path and colour dialogs and hands files or addresses to the desktop,
 * turning the program's UTF-8 strings into the toolkit's on the way in and back on the way out. A
 * path request is adjusted first: its start folder is walked up to one that exists, and the
 * patterns of an open dialog are widened to both letter cases. A cancelled dialog comes back as an
 * empty list or an empty optional. Nothing is kept between calls.
 */
#include "ui/system_dialogs.h"

#include <wx/colordlg.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <cctype>

#include "platform/path_text.h"
#include "platform/paths.h"
#include "ui/native_windows.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

long FileDialogStyle(PathDialogKind kind) {
  switch (kind) {
    case PathDialogKind::OpenFiles:
      return wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE;
    case PathDialogKind::SaveFile:
      // Overwriting is asked about by the caller, which knows the rules.
      return wxFD_SAVE;
    // ShowPathDialog answers Folder with a dialog of its own before it asks for a style, so the
    // kind that lands here is OpenFile.
    default:
      return wxFD_OPEN | wxFD_FILE_MUST_EXIST;
  }
}

}  // namespace

std::string StartFolder(const std::string& wanted) {
  std::string folder = wanted;
  // With /home/a as the nearest folder that exists, /home/a/gone/x is tried first, then
  // /home/a/gone, then /home/a. A path used up to the empty string ends the walk, as does an empty
  // request.
  while (!folder.empty()) {
    if (IsFolder(folder)) return folder;
    while (EndsWithSeparator(folder)) folder.pop_back();
    folder = std::string(FolderPart(folder));
  }
  return FromWx(wxGetHomeDir());
}

std::string CaseInsensitiveFilter(std::string_view filter) {
  std::string result;
  bool pattern = false;  // the parts alternate: title, patterns, title, ...
  for (const char c : filter) {
    // std::isalpha is undefined for negative values, which a byte of a UTF-8 title would be where
    // char is signed.
    const unsigned char letter = static_cast<unsigned char>(c);
    // In "Png|*.png" the letters before the bar are copied as they are, and each one after it
    // becomes a pair such as [pP]. The next bar switches back to a title.
    if (c == '|') {
      pattern = !pattern;
      result += c;
    } else if (pattern && std::isalpha(letter)) {
      result += {'[', static_cast<char>(std::tolower(letter)), static_cast<char>(std::toupper(letter)), ']'};
    } else {
      result += c;
    }
  }
  return result;
}

std::vector<std::string> ShowPathDialog(wxWindow* parent, const PathDialogRequest& request) {
  std::vector<std::string> chosen;
  if (request.kind == PathDialogKind::Folder) {
    wxDirDialog picker(parent, ToWx(request.title), ToWx(StartFolder(request.folder)),
                       wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    const NativeDialogShown shown(picker);
    if (picker.ShowModal() == wxID_OK) chosen.push_back(FromWx(picker.GetPath()));
    return chosen;
  }
  // A saved file takes the extension its pattern names, which must stay plain.
  const std::string filter =
      request.kind == PathDialogKind::SaveFile ? request.filter : CaseInsensitiveFilter(request.filter);
  wxFileDialog dialog(parent, ToWx(request.title), ToWx(StartFolder(request.folder)), ToWx(request.file), ToWx(filter),
                      FileDialogStyle(request.kind));
  dialog.SetFilterIndex(0);
  const NativeDialogShown shown(dialog);
  if (dialog.ShowModal() != wxID_OK) return chosen;
  wxArrayString paths;
  dialog.GetPaths(paths);
  for (const wxString& path : paths) chosen.push_back(FromWx(path));
  return chosen;
}

std::optional<wxColour> ShowColourDialog(wxWindow* parent, const wxColour& current) {
  wxColourData data;
  data.SetColour(current);
  data.SetCustomColour(0, current);
  wxColourDialog dialog(parent, &data);
  const NativeDialogShown shown(dialog);
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.GetColourData().GetColour();
}

bool OpenExternal(const std::string& target) {
  // The caller says what failed; the toolkit's own box would only name an
  // error number.
  const wxLogNull quiet;
  // Web and mail addresses go to the browser's opener, files to theirs.
  return IsAddress(target) ? wxLaunchDefaultBrowser(ToWx(target)) : wxLaunchDefaultApplication(ToWx(target));
}

bool IsAddress(const std::string& target) {
  return target.starts_with("http:") || target.starts_with("https:") || target.starts_with("mailto:");
}

}  // namespace quillmark
