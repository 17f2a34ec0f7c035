/*
 * Shows three small fixed-size modal dialogs: a search for a converter between two file types, the
 * product's details, and the farewell window of the uninstall command. Each is built on the stack
 * and runs inside its function, so its handlers can hold locals and the session by reference.
 * Pages and mail addresses are opened through the session. The first two dialogs disable the
 * program's other windows and hand the focus back to their owner, while the uninstall window has
 * no owner and stands in the middle of the screen. The search cleans both typed file types before
 * it builds an address from them.
 */
#include "ui/dialog_keys.h"
#include "ui/main/info_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>

#include "build_constants.h"
#include "engine/settings/product.h"
#include "platform/text.h"
#include "ui/bitmaps.h"
#include "ui/message_boxes.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

// Counted in UTF-16 units of the typed text, before anything is filtered out.
constexpr size_t kFileTypeCharacters = 12;

// Shown until closed, with every other window disabled meanwhile.
int ShowDisablingOthers(wxDialog& dialog) {
  // Has to live as long as ShowModal runs: its destructor enables the other windows again.
  const wxWindowDisabler others(&dialog);
  return dialog.ShowModal();
}

// Without wxST_NO_AUTORESIZE the label would shrink to its text, and centring within the given
// width would be lost.
wxStaticText* Label(wxWindow* parent, const std::string& text, wxPoint place, wxSize size, long style = 0) {
  return new wxStaticText(parent, wxID_ANY, ToWx(text), place, size, style | wxST_NO_AUTORESIZE);
}

// The handler keeps its own copy of `open`, but whatever that refers to must live as long as the
// link. The handler does not skip the event, which keeps the control from launching the browser
// itself.
wxGenericHyperlinkCtrl* Link(wxWindow* parent, const std::string& text, wxPoint place, const std::function<void()>& open) {
  // The generic control keeps the colours it is given.
  auto* link = new wxGenericHyperlinkCtrl(parent, wxID_ANY, ToWx(text), ToWx(text), place, wxSize(215, 20),
                                   wxHL_ALIGN_LEFT | wxNO_BORDER);
  // The theme's colour of links, which a dark theme makes light.
  const wxColour colour = wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT);
  link->SetNormalColour(colour);
  link->SetHoverColour(colour);
  link->SetVisitedColour(colour);
  // The session's opener, not the toolkit's: the dialog stays.
  link->Bind(wxEVT_HYPERLINK, [open](wxHyperlinkEvent&) { open(); });
  return link;
}

}  // namespace

// The cut comes before the filter, so dropped characters count towards the 12: "My.File.Type.X" is
// cut to "My.File.Type" and gives "myfiletype". Text without ASCII letters or digits in its first
// 12 units gives an empty result.
std::string FinderFileType(std::string_view typed) {
  const std::u16string units = Utf8ToUtf16(typed).substr(0, kFileTypeCharacters);
  std::string kept;
  for (const char16_t unit : units) {
    // The test against 0x80 must come before the cast, which keeps only the low byte: U+0141 would
    // otherwise pass as 0x41, the letter A.
    if (unit < 0x80 && std::isalnum(static_cast<unsigned char>(unit))) {
      kept += static_cast<char>(std::tolower(static_cast<unsigned char>(unit)));
    }
  }
  return kept;
}

// The types are tested after cleaning, so "..." counts as empty. "PNG" and ".Jpg" give the finder
// page followed by "png-jpg/".
std::optional<std::string> FinderAddress(std::string_view from, std::string_view to) {
  const std::string source = FinderFileType(from), target = FinderFileType(to);
  if (source.empty() || target.empty()) return std::nullopt;
  return std::string(build::kFinderPage) + source + "-" + target + "/";
}

void ShowFindConverter(wxWindow& owner, WindowSession& session) {
  const auto text = [&](std::string_view key) { return session.Text("Custom-Converter", key); };
  wxDialog dialog(&owner, wxID_ANY, ToWx(text("Title")), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX);
  dialog.SetClientSize(370, 60);
  auto* surface = new wxPanel(&dialog);
  Label(surface, text("From"), wxPoint(10, 23), wxSize(40, 20));
  auto* from = new wxTextCtrl(surface, wxID_ANY, wxEmptyString, wxPoint(50, 20), wxSize(80, 20));
  Label(surface, text("To"), wxPoint(150, 23), wxSize(30, 20));
  auto* to = new wxTextCtrl(surface, wxID_ANY, wxEmptyString, wxPoint(180, 20), wxSize(80, 20));
  auto* search = new wxButton(surface, wxID_OK, ToWx(text("Search")), wxPoint(280, 18), wxSize(80, 25));
  search->SetDefault();
  // The toolkit's fields and button are taller than 20 and 25 pixels: they
  // keep their middles.
  for (wxWindow* control : std::initializer_list<wxWindow*>{from, to, search}) {
    // A field at y 20 and 20 high whose best height is 26 moves to 20 + (20 - 26) / 2 = 17, so its
    // middle stays at 30.
    const wxRect place = control->GetRect();
    const int height = std::max(place.height, control->GetBestSize().y);
    control->SetSize(place.x, place.y + (place.height - height) / 2, place.width, height);
  }
  std::optional<std::string> address;
  // This handler replaces the dialog's own treatment of wxID_OK, which would close it at once.
  // When either type is empty the user gets a warning and the dialog stays open with the typed
  // text.
  search->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
    address = FinderAddress(FromWx(from->GetValue()), FromWx(to->GetValue()));
    if (address) {
      dialog.EndModal(wxID_OK);
    } else {
      ShowWarning(session.catalogue, session.Text("Msg", "Empty extensions"));
    }
  });
  // Escape and the close box close without searching.
  CloseOnEscape(dialog);
  dialog.CentreOnParent();
  from->SetFocus();
  // The browser opens once the dialog is gone.
  if (ShowDisablingOthers(dialog) == wxID_OK && address) session.Open(*address);
  owner.SetFocus();
}

void ShowAbout(wxWindow& owner, WindowSession& session) {
  wxDialog dialog(&owner, wxID_ANY, ToWx(session.Text("About", "Title")), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxCLOSE_BOX);
  dialog.SetClientSize(360, 240);
  auto* surface = new wxPanel(&dialog);
  new wxStaticBitmap(surface, wxID_ANY, ToBitmap(session.images.aboutBanner), wxPoint(0, 0), wxSize(360, 40));
  // The framed part holds the texts; their places count from the window.
  auto* frame = new wxPanel(surface, wxID_ANY, wxPoint(0, 40), wxSize(360, 150), wxBORDER_SUNKEN);
  // Turns a place in the window into one in the frame, which starts at y 40: y 100 becomes 60.
  const auto in = [](int x, int y) { return wxPoint(x, y - 40); };
  Label(frame, ProductTitle(), in(20, 50), wxSize(320, 20), wxALIGN_CENTRE_HORIZONTAL);
  Label(frame, build::kNotice, in(20, 70), wxSize(320, 20), wxALIGN_CENTRE_HORIZONTAL);
  Label(frame, session.Text("About", "Website"), in(80, 100), wxSize(60, 20));
  Label(frame, session.Text("About", "Email"), in(80, 120), wxSize(50, 20));
  Link(frame, build::kWebSite, in(140, 100), [&] { session.Open(build::kWebSite); });
  Link(frame, build::kSupportMail, in(140, 120),
       [&] { session.Open(std::string("mailto:") + build::kSupportMail); });
  auto* ok = new wxButton(surface, wxID_OK, ToWx(session.Text("Dialog", "OK")), wxPoint(140, 200), wxSize(80, 25));
  ok->SetDefault();
  // The dialog has no Cancel button, so Escape and the close box are made to act as OK.
  dialog.SetEscapeId(wxID_OK);
  dialog.CentreOnParent();
  ShowDisablingOthers(dialog);
  owner.SetFocus();
}

void ShowUninstallWindow(WindowSession& session) {
  wxDialog dialog(nullptr, wxID_ANY, ToWx(session.Text("Uninstall", "Title")), wxDefaultPosition, wxDefaultSize,
                  wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
  dialog.SetClientSize(300, 100);
  auto* surface = new wxPanel(&dialog);
  auto* visit = new wxCheckBox(surface, wxID_ANY, ToWx(session.Text("Uninstall", "Uninstall Text")), wxPoint(30, 20),
                               wxSize(250, 20));
  visit->SetValue(true);
  // The toolkit's text may be wider than 250 pixels: the box moves left.
  const int width = std::max(250, visit->GetBestSize().x);
  // Keeps the right edge at 295 of the 300 pixels where it can: a width of 250 stays at x 30, 280
  // moves to 15, and 292 would need 3 but stops at the left margin of 5.
  visit->SetSize(std::max(5, std::min(30, 295 - width)), 20, width, std::max(20, visit->GetBestSize().y));
  auto* next = new wxButton(surface, wxID_ANY, ToWx(session.Text("Uninstall", "Next")), wxPoint(200, 60), wxSize(80, 25));
  // The box is read at the moment of the press; when it is not ticked, Next only closes the
  // window.
  next->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
    if (visit->GetValue()) session.Open(build::kUninstallPage);
    dialog.EndModal(wxID_OK);
  });
  // Return presses Next; Escape and the close box close it, opening nothing.
  next->SetDefault();
  CloseOnEscape(dialog);
  dialog.CentreOnScreen();
  next->SetFocus();
  dialog.ShowModal();
}

}  // namespace quillmark
