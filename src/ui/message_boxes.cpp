#include "ui/message_boxes.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "ui/wx_text.h"

namespace quillmark {
namespace {

int ShowBox(const std::string& text, const std::string& title, long style) {
  wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  wxMessageDialog box(parent, ToWx(text), ToWx(title), style);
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
