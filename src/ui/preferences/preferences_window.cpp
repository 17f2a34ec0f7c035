/*
 * Builds the preferences dialog from the page and row tables, shows one page at a time beside a
 * category tree, and stores what the user changed. Each row is created, filled and stored by the
 * binding of its kind; a change comes back through RowChanged, which applies the dependency rules
 * and, after a pause, hands the watcher a preview made by ShownSettings. Accept, ResetToDefaults
 * and the Cancel button end in Finish, which completes the result that Open returns. The build
 * order matters: grid, pages, then Fill, as each step reads what the one before it left.
 */
#include "ui/preferences/preferences_window.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>

#include "engine/settings/settings_file.h"
#include "platform/text.h"
#include "ui/bitmaps.h"
#include "ui/message_boxes.h"
#include "ui/main/window_places.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

// Pixels, laid out for the 600 by 350 client area the constructor sets. A page starts at kPageArea
// (140, 50) and, 450 by 255 in size, ends at (590, 305), level with the bottom of the category
// tree (10 + 295).
constexpr int kLabelWidth = 160;
constexpr int kPanelWidth = 450;
constexpr int kPageHeight = 255;
constexpr int kScrollStep = 10;
constexpr int kFirstRowTop = 10;
// Counted from the latest edit: StartOnce restarts a running timer, so a burst of typing gives the
// watcher one preview at its end.
constexpr int kEditPauseMilliseconds = 250;
const wxPoint kPageArea{140, 50};

// The band above the page shows text only: focus passes it by.
class CaptionBand : public wxPanel {
 public:
  CaptionBand(wxWindow* parent, wxPoint place, wxSize size)
      : wxPanel(parent, wxID_ANY, place, size, wxBORDER_STATIC) {}
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }
};

// A page or panel of rows that scrolls by moving its children itself. The
// toolkit's own scrolling moves hidden children too, which GTK refuses
// with a critical message for each, on every step of the wheel.
class RowsWindow : public wxScrolledWindow {
 public:
  RowsWindow(wxWindow* parent, wxPoint place, wxSize size)
      : wxScrolledWindow(parent, wxID_ANY, place, size, wxVSCROLL | wxBORDER_NONE) {
    SetScrollRate(0, kScrollStep);
    ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
  }
  void ScrollWindow(int dx, int dy, const wxRect* /*rect*/) override {
    // Hidden children move too, so that a row shown later by a rule stands in line with the
    // others.
    for (wxWindow* child : GetChildren()) child->Move(child->GetPosition() + wxPoint(dx, dy));
    Refresh();
  }
};

// The side is part of the name so that one format can have a panel for reading and another for
// writing: "input:tiff" and "output:tiff". An empty format gives the bare prefix, by which
// ApplyRules picks out one side's panels.
std::string PanelName(bool output, std::string_view format) {
  return std::string(output ? "output:" : "input:") + std::string(format);
}

}  // namespace

// A category out of range opens the first page. Through the context the rows' bindings can report
// a changed row and find another row by its setting. The watcher may be empty; RowChanged then
// does not start the timer.
PreferencesWindow::PreferencesWindow(wxWindow& owner, WindowSession& session, int category, EditWatcher watcher)
    : wxDialog(&owner, wxID_ANY, ToWx(session.Text("Preferences", "Title")), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      session_(session),
      settings_(session.settings),
      context_(std::make_unique<RowContext>(RowContext{
          session, session.settings, *this, {}, [this](Row& row) { RowChanged(row); },
          [this](const FieldMember& member) { return FindRow(member); }})),
      watcher_(std::move(watcher)) {
  SetClientSize(600, 350);
  BuildFrame();
  MeasureGrid();
  BuildPages();
  // Tab runs down the page, then to the buttons.
  wxWindow* last = pages_.back();
  for (const int id : {wxID_RESET, wxID_OK, wxID_CANCEL}) {
    wxWindow* button = FindWindow(id);
    button->MoveAfterInTabOrder(last);
    last = button;
  }
  Fill();
  ShowCategory(category >= 0 && category < static_cast<int>(pages_.size()) ? category : 0);
  // Centred over the owner, but not left of or above the origin. An owner at (100, 50), 1000 by
  // 700, and a dialog of 600 by 380 give (300, 210).
  wxPoint place = owner.GetPosition() + (owner.GetSize() - GetSize()) / 2;
  SetPosition(wxPoint(std::max(place.x, 0), std::max(place.y, 0)));
  categories_->SetFocus();
  // The owner is set first, since that gives the timer the id the handler is then bound to.
  editPause_.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { watcher_(ShownSettings()); }, editPause_.GetId());
}

void PreferencesWindow::RowChanged(Row& row) {
  ApplyRules(row);
  if (watcher_) editPause_.StartOnce(kEditPauseMilliseconds);
}

// A row the user left as it was keeps what the settings held, byte for
// byte, even a value out of its range: only what was picked is stored.
Settings PreferencesWindow::ShownSettings() const {
  Settings shown = settings_;
  for (const auto& row : rows_) {
    if (row->field && row->Shown() != row->filled) BindingOf(row->spec.kind).store(*row, shown);
  }
  // Runs once every edited row is stored, so that it sees the picked values beside the held ones.
  DeriveColourCorrection(shown, settings_);
  return shown;
}

// The rows' handlers refer to the rows and the context: the controls go
// first, while those are there, and tell nothing on their way.
PreferencesWindow::~PreferencesWindow() {
  context_->ending = true;
  DestroyChildren();
}

PreferencesResult PreferencesWindow::Open(wxWindow& owner, WindowSession& session, int category,
                                          EditWatcher watcher, const wxWindow* beside) {
  PreferencesWindow window(owner, session, category, std::move(watcher));
  if (beside && beside->IsShown()) {
    const Box place =
        MovedClearOf(BoxOf(window.GetRect()), BoxOf(beside->GetRect()), BoxOf(wxDisplay(&owner).GetClientArea()));
    window.Move(place.x, place.y);
  }
  // Disables the program's other top-level windows. Declared after the window, it is undone first,
  // so they can take the focus again before this one is destroyed.
  const wxWindowDisabler others(&window);
  window.ShowModal();
  return window.Result();
}

void PreferencesWindow::BuildFrame() {
  categories_ = new wxTreeCtrl(this, wxID_ANY, wxPoint(10, 10), wxSize(120, 295),
                               wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_SINGLE);
  // The categories have no children: no room goes to indenting them.
  categories_->SetIndent(0);
  categories_->SetSpacing(2);
  // Pictures and items are added in page order: a category's place in the tree, its picture and
  // its index in pages_ are one number. The tree owns the image list once it is assigned.
  auto* icons = new wxImageList(kIconSide, kIconSide);
  for (const PageSpec& page : PreferencePages()) icons->Add(SetBitmap(session_.images.iconsA, page.iconKey, kIconSide));
  categories_->AssignImageList(icons);
  const wxTreeItemId root = categories_->AddRoot(wxEmptyString);
  int image = 0;
  for (const PageSpec& page : PreferencePages()) {
    categories_->AppendItem(root, ToWx(session_.Text("Preferences", page.categoryKey)), image++);
  }
  categories_->Bind(wxEVT_TREE_SEL_CHANGED, &PreferencesWindow::OnCategory, this);

  auto* header = new CaptionBand(this, wxPoint(140, 10), wxSize(450, 30));
  // The colours of a text field, light or dark as the desktop's theme is.
  const wxColour band = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
  header->SetBackgroundColour(band);
  caption_ = new wxStaticText(header, wxID_ANY, wxEmptyString, wxPoint(9, 6), wxSize(330, 20), wxST_NO_AUTORESIZE);
  caption_->SetFont(wxFontInfo(10).Bold());
  caption_->SetBackgroundColour(band);
  caption_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));

  const struct {
    int id;
    std::string_view key;
    int x;
  } buttons[] = {{wxID_RESET, "Defaults", 10}, {wxID_OK, "OK", 420}, {wxID_CANCEL, "Cancel", 510}};
  for (const auto& spec : buttons) {
    auto* button = new wxButton(this, spec.id, ToWx(session_.Text("Dialog", spec.key)));
    // Buttons grow upwards from 340: one 25 high starts at 315, one 34 high at 306, still below
    // the tree's end at 305.
    const int height = std::max(25, button->GetBestSize().y);
    button->SetSize(spec.x, 340 - height, 80, height);
  }
  // The handlers do not skip the event, so the dialog's own handling of OK does not close the
  // window and Accept can keep it open.
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetToDefaults(); }, wxID_RESET);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL, false); }, wxID_CANCEL);
  // Escape and the close box act as the Cancel button, so they pass through Finish as well.
  SetEscapeId(wxID_CANCEL);
}

// Takes the sizes from throwaway controls, since the desktop's theme and font decide how large
// real ones are. The minimums serve small themes: controls 21 high keep a pitch of 30 rather than
// 25, while controls 34 high need 38.
void PreferencesWindow::MeasureGrid() {
  // Rows as far apart as the toolkit's controls need, at least 30 pixels.
  auto* choice = new wxChoice(this, wxID_ANY);
  // The widest spin boxes: a signed range and gamma's two decimals.
  auto* spin = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, -100, 100);
  auto* decimals = new wxSpinCtrlDouble(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS, 0.01, 9.99, 1, 0.01);
  decimals->SetDigits(2);
  auto* more = new wxButton(this, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  auto* units = new wxChoice(this, wxID_ANY);
  for (const std::string_view key : {"Pixels", "Percent", "Points", "Bytes"}) {
    units->Append(ToWx(session_.Text("Preferences", key)));
  }
  RowGrid& grid = context_->grid;
  grid.unitWidth = std::max(70, units->GetBestSize().x);
  grid.height = std::max({21, choice->GetBestSize().y, spin->GetBestSize().y});
  grid.pitch = std::max(30, grid.height + 4);
  grid.spinWidth = std::max({70, spin->GetBestSize().x, decimals->GetBestSize().x});
  grid.buttonWidth = std::max({22, more->GetBestSize().x, grid.height});
  // The probes are children of this window and would stay visible in it.
  for (wxWindow* probe : std::initializer_list<wxWindow*>{choice, spin, decimals, more, units}) probe->Destroy();
}

// A panel under the page's first row: it begins below that row's controls,
// so that its rows never scroll over them, and its first row stands where
// the page's second row would.
wxScrolledWindow* PreferencesWindow::BuildPanel(wxWindow* page, std::string_view name, std::span<const RowSpec> rows) {
  const RowGrid& grid = context_->grid;
  // With controls 34 high and a pitch of 38, top is 10 + 34 + 2 = 46 and firstRow is 10 + 38 - 46
  // = 2, so the panel's first row stands at 48 on the page.
  const int top = kFirstRowTop + grid.height + (grid.pitch - grid.height) / 2;
  const int firstRow = kFirstRowTop + grid.pitch - top;
  auto* panel = new RowsWindow(page, wxPoint(0, top), wxSize(kPanelWidth, kPageHeight - top));
  BuildRows(panel, rows, firstRow);
  // In the same case five rows need 2 + 10 + 190 = 202 pixels and fit the panel's 209; six need
  // 240 and scroll.
  panel->SetVirtualSize(kPanelWidth - 30, firstRow + 10 + grid.pitch * static_cast<int>(rows.size()));
  panel->Hide();
  panels_.emplace_back(name, panel);
  return panel;
}

void PreferencesWindow::BuildFormatPanels(wxWindow* page, const PageSpec& spec, bool output) {
  // Each format named here must have its panel in the page's table: the rows are read straight
  // from what the search finds.
  static constexpr std::string_view kInputPanels[] = {"dds", "gif", "ico", "psd", "raw", "tiff"};
  if (!output) {
    for (const std::string_view format : kInputPanels) {
      const auto panel = std::ranges::find(spec.panels, format, &PanelSpec::name);
      BuildPanel(page, PanelName(false, format), panel->rows);
    }
    return;
  }
  // Every output format has a panel that starts with its bit depth.
  for (const auto& entry : session_.registry.outputFormats) {
    const std::string& extension = entry.first;
    // The built rows keep references to these elements, so the list lives in a member and must be
    // complete before BuildPanel gets it; adding to it later could move them.
    std::vector<RowSpec>& rows = formatRows_.emplace_back();
    if (const FieldDescriptor* depth = BitDepthField(extension)) {
      rows.push_back({"Bits Per Pixel", RowKind::BitDepth, depth->member});
    }
    // A format without options of its own still gets a panel, with just the depth row, or empty if
    // it has no depth setting either.
    const auto panel = std::ranges::find(spec.panels, std::string_view(extension), &PanelSpec::name);
    if (panel != spec.panels.end()) rows.insert(rows.end(), panel->rows.begin(), panel->rows.end());
    BuildPanel(page, PanelName(true, extension), rows);
  }
}

void PreferencesWindow::BuildPages() {
  for (const PageSpec& spec : PreferencePages()) {
    const bool ownRows = spec.kind == PageKind::Plain || spec.kind == PageKind::Scrolled;
    auto* page = new RowsWindow(this, kPageArea, wxSize(kPanelWidth, kPageHeight));
    BuildRows(page, spec.rows, kFirstRowTop);
    // A page that holds panels keeps its first row above them and does not
    // scroll itself; the panels do.
    const int pitch = context_->grid.pitch;
    // At a pitch of 30, seven rows need 230 pixels and fit the page's 255; eight need 260 and
    // scroll. A height of 0 leaves nothing to scroll.
    page->SetVirtualSize(kPanelWidth - 30, ownRows ? 20 + pitch * static_cast<int>(spec.rows.size()) : 0);
    if (spec.kind == PageKind::InputFormats || spec.kind == PageKind::OutputFormats) {
      BuildFormatPanels(page, spec, spec.kind == PageKind::OutputFormats);
    } else if (spec.kind == PageKind::Panels) {
      for (const PanelSpec& panel : spec.panels) BuildPanel(page, panel.name, panel.rows);
    }
    page->Hide();
    pages_.push_back(page);
  }
}

void PreferencesWindow::BuildRows(wxWindow* parent, std::span<const RowSpec> rows, int firstTop) {
  const RowGrid& grid = context_->grid;
  int index = 0;
  for (const RowSpec& spec : rows) {
    const FieldDescriptor* field = spec.field ? &DescribedField(*spec.field) : nullptr;
    // Held by pointer, so that references to a row stay good while rows_ grows.
    auto& row = *rows_.emplace_back(std::make_unique<PreferenceRow>(spec, field));
    const int top = firstTop + grid.pitch * index++;
    row.label = new wxStaticText(parent, wxID_ANY, ToWx(session_.Text("Preferences", spec.labelKey)));
    const int labelHeight = row.label->GetBestSize().y;
    // Centred on the controls' height: a label 16 high beside controls 34 high starts 9 pixels
    // lower.
    row.label->SetSize(10, top + (grid.height - labelHeight) / 2, kLabelWidth, labelHeight);
    BindingOf(spec.kind).create(row, parent, top, *context_);
  }
}

void PreferencesWindow::Fill() {
  for (const auto& row : rows_) {
    BindingOf(row->spec.kind).fill(*row, *context_);
    ApplyRules(*row);
  }
  // A pass of its own, so that whatever a later row's filling does to an earlier one counts as its
  // starting state, not as an edit.
  for (const auto& row : rows_) row->filled = row->Shown();
  // This window has no control for it; the settings file keeps the words.
  CsvDelimiterToCharacters(settings_.csvDelimiter);
}

void PreferencesWindow::ApplyRules(Row& row) {
  // A format list shows at most one panel of its own side: choosing tiff for input shows
  // "input:tiff" and hides the other "input:" panels, while the output panels stay as they are.
  // With nothing selected, shown is empty and matches no panel.
  if (row.spec.kind == RowKind::FormatChoice) {
    const bool output = row.field->section == "Output";
    const int selected = row.Value();
    const std::string shown =
        selected == wxNOT_FOUND ? std::string() : PanelName(output, row.values[static_cast<size_t>(selected)]);
    const std::string prefix = PanelName(output, "");
    for (auto& [name, panel] : panels_) {
      if (name.starts_with(prefix)) panel->Show(name == shown);
    }
    return;
  }
  // A row can control several rules, so the search goes on after a match.
  for (const RowDependency& rule : RowDependencies()) {
    if (!row.Is(rule.controller)) continue;
    const bool on = rule.when(row.Value());
    if (rule.effect == RowEffect::ShowPanel) {
      if (wxWindow* panel = Panel(rule.panel)) panel->Show(on);
      continue;
    }
    for (const FieldMember& target : rule.rows) {
      if (Row* dependent = FindRow(target)) rule.effect == RowEffect::Enable ? dependent->Enable(on) : dependent->Show(on);
    }
  }
}

// Compares the controls with settings_, so Accept calls it before settings_ takes over the shown
// values; afterwards no difference would be left.
void PreferencesWindow::SetReloadRequest() {
  const Row* theme = FindRow(&Settings::uiTheme);
  const Row* size = FindRow(&Settings::uiSize);
  if (size->Value() != ChoiceIndex(settings_.uiSize)) result_.reload = UiReloadRequest::IconSize;
  // Tested last, so that a new theme wins when the icon size changed as well.
  if (theme->Value() != wxNOT_FOUND && theme->values[static_cast<size_t>(theme->Value())] != settings_.uiTheme) {
    result_.reload = UiReloadRequest::Theme;
  }
}

// A date row that names no date the settings can hold keeps the window
// open, with a message that says what it takes.
bool PreferencesWindow::DatesAreValid() {
  for (const auto& row : rows_) {
    if (row->spec.kind != RowKind::Date) continue;
    auto* field = row->At<wxTextCtrl>();
    if (ReadDate(field->GetValue())) continue;
    // The field may be on a hidden page, where it could not take the focus, so the page that
    // contains it, directly or in a panel, is shown first.
    for (size_t category = 0; category < pages_.size(); ++category) {
      if (pages_[category]->IsDescendant(field)) ShowCategory(static_cast<int>(category));
    }
    const std::string label = session_.Text("Preferences", row->spec.labelKey);
    ShowWarning(session_.catalogue, "\"" + FromWx(field->GetValue()) + "\" is no date that " +
                                        std::string(Trim(label, ": ")) +
                                        " can hold: write a date that exists, as year/month/day hours:minutes, "
                                        "from 1901/12/13 20:46 to 2038/01/19 03:14.");
    field->SetFocus();
    return false;
  }
  return true;
}

void PreferencesWindow::Accept() {
  // Until the dates pass, neither settings_ nor the file is touched.
  if (!DatesAreValid()) return;
  SetReloadRequest();
  settings_ = ShownSettings();
  SaveSettings(settings_, session_.settingsPath, session_.edition);
  Finish(wxID_OK, true);
}

// Answering No, or closing the question, changes nothing. The defaults go past the rows into
// settings_ and the file, so an invalid date does not stand in the way, and the rows are not
// refilled because the window closes.
void PreferencesWindow::ResetToDefaults() {
  if (!AskYesNo(session_.Text("Msg", "Ask reset to defaults"), session_.Text("Msg", "Reset to Defaults"),
                MessageIcon::Question)) {
    return;
  }
  const wxRect desktop = wxDisplay().GetClientArea();
  ApplyDefaultSettings(settings_, false, session_.edition, DesktopSize{desktop.width, desktop.height});
  SetReloadRequest();
  SaveSettings(settings_, session_.settingsPath, session_.edition);
  Finish(wxID_OK, true);
}

void PreferencesWindow::Finish(int code, bool accepted) {
  result_.accepted = accepted;
  // Stopped before the watcher's last call: on cancel it gets the held settings to take back
  // earlier previews, and no pending preview may follow.
  editPause_.Stop();
  if (!accepted && watcher_) watcher_(settings_);
  if (accepted) result_.outputFormatPosition = FindRow(&Settings::outputFormat)->Value();
  // EndModal is allowed only during a modal run; a window shown otherwise is just hidden.
  if (IsModal()) {
    EndModal(code);
  } else {
    Hide();
  }
}

void PreferencesWindow::OnCategory(wxTreeEvent& event) {
  const wxTreeItemId item = event.GetItem();
  if (!item.IsOk()) return;
  wxTreeItemIdValue cookie;
  int index = 0;
  // The event names an item, not a number; counting the root's children up to it gives the page's
  // index.
  for (wxTreeItemId child = categories_->GetFirstChild(categories_->GetRootItem(), cookie); child.IsOk();
       child = categories_->GetNextChild(categories_->GetRootItem(), cookie), ++index) {
    if (child == item) {
      ShowCategory(index);
      return;
    }
  }
}

void PreferencesWindow::ShowCategory(int category) {
  if (category < 0 || category >= static_cast<int>(pages_.size())) return;
  category_ = category;
  // SetLabelText shows an ampersand in the name as it is, where SetLabel would take it for a
  // shortcut mark.
  caption_->SetLabelText(ToWx(session_.Text("Preferences", PreferencePages()[static_cast<size_t>(category)].categoryKey)));
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->Show(static_cast<int>(i) == category);
  wxTreeItemIdValue cookie;
  wxTreeItemId item = categories_->GetFirstChild(categories_->GetRootItem(), cookie);
  for (int i = 0; i < category && item.IsOk(); ++i) item = categories_->GetNextChild(categories_->GetRootItem(), cookie);
  // SelectItem raises the selection event, which comes back here through OnCategory; by then the
  // item is selected, and this test ends the round.
  if (item.IsOk() && categories_->GetSelection() != item) categories_->SelectItem(item);
}

// Null when no row edits the setting, so callers that cannot rely on the row must test for it.
PreferencesWindow::Row* PreferencesWindow::FindRow(const FieldMember& member) const {
  for (const auto& row : rows_) {
    if (row->Is(member)) return row.get();
  }
  return nullptr;
}

// An index out of range throws std::out_of_range; a negative one becomes a huge size_t and throws
// too.
wxWindow* PreferencesWindow::Page(int category) const { return pages_.at(static_cast<size_t>(category)); }

// Format panels go by the prefixed names of PanelName, the sub-panels by their bare names; null
// when none matches.
wxWindow* PreferencesWindow::Panel(std::string_view name) const {
  for (const auto& [panelName, panel] : panels_) {
    if (panelName == name) return panel;
  }
  return nullptr;
}

}  // namespace quillmark
