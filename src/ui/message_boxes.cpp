/*
 * Shows modal message boxes over the front window. The public functions differ only in title, icon
 * and buttons, and each goes through ShowBox, which returns the id of the button pressed; just
 * AskYesNo looks at it.
 */
#include "ui/message_boxes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include "ui/native_windows.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

// The window that asked: the newest shown window the user can act on (a
// modal window disables the ones behind it).
wxWindow* FrontWindow() {
  // New windows join this list at its end, so walking backwards meets the newest first.
  for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
    wxWindow* window = node->GetData();
    if (window->IsShown() && window->IsEnabled() && !window->IsBeingDeleted()) return window;
  }
  return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

int ShowBox(const std::string& text, const std::string& title, long style) {
  wxMessageDialog box(FrontWindow(), ToWx(text), ToWx(title), style);
  // Declared after the box so that it leaves the list of shown dialogs before the box is
  // destroyed; CancelNativeDialogs then meets no dead one.
  const NativeDialogShown shown(box);
  return box.ShowModal();
}

}  // namespace

void ShowWarning(const TextCatalogue& catalogue, const std::string& text) {
  ShowBox(text, LookupText(catalogue, "Msg", "Warning"), wxOK | wxICON_WARNING);
}

void ShowError(const TextCatalogue& catalogue, const std::string& text) {
  ShowBox(text, LookupText(catalogue, "Msg", "Error"), wxOK | wxICON_ERROR);
}

void ShowInfo(const std::string& title, const std::string& text) {
  ShowBox(text, title, wxOK | wxICON_INFORMATION);
}

bool AskYesNo(const std::string& text, const std::string& title, MessageIcon icon) {
  const long iconStyle = icon == MessageIcon::Warning ? wxICON_WARNING : wxICON_QUESTION;
  return ShowBox(text, title, wxYES_NO | iconStyle) == wxID_YES;
}

}  // namespace quillmark
