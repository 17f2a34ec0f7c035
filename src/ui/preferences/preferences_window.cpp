#include "ui/preferences/preferences_window.h"

#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/fontdlg.h>
#include <wx/imaglist.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "engine/input_files.h"
#include "engine/settings_file.h"
#include "platform/text.h"
#include "ui/bitmaps.h"
#include "ui/main/main_window.h"
#include "ui/message_boxes.h"
#include "ui/preferences/colours.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

constexpr int kLabelWidth = 160;
constexpr int kControlX = 170;
constexpr int kRowWidth = 240;   // of a row's controls
constexpr int kPanelWidth = 450;
constexpr int kPageHeight = 255;
constexpr int kScrollStep = 10;
constexpr int kIconSide = 16;
constexpr size_t kMostEntries = 128;
const wxPoint kPageArea{140, 50};
const wxSize kSwatch{34, 12};
// The custom time to the minute, year first.
const wxString kDateFormat = "%Y/%m/%d %H:%M";

std::string Upper(std::string_view text) { return ToUpper(text); }

// A plain integer: an optional sign and the digits that follow; 0 when none.
int64_t LeadingNumber(const std::string& text) { return ReadInteger(text, " ", false); }

// Text as the one-line fields store it: no spaces around it, no tab or line end.
std::string OneLine(const wxString& text) {
  std::string line;
  for (const char c : FromWx(text)) {
    if (c != '\t' && c != '\r' && c != '\n') line += c;
  }
  return std::string(Trim(line));
}

wxBitmap Swatch(RgbColour colour, wxSize size) {
  wxBitmap swatch(size, 24);
  wxMemoryDC dc(swatch);
  dc.SetBackground(wxBrush(wxColour(colour.red, colour.green, colour.blue)));
  dc.Clear();
  dc.SelectObject(wxNullBitmap);
  return swatch;
}

RgbColour FromWxColour(const wxColour& colour) {
  return {static_cast<uint8_t>(colour.Red()), static_cast<uint8_t>(colour.Green()),
          static_cast<uint8_t>(colour.Blue())};
}

wxColour ToWxColour(RgbColour colour) { return wxColour(colour.red, colour.green, colour.blue); }

std::string& TextField(Settings& settings, const FieldDescriptor& field) {
  return settings.*std::get<std::string Settings::*>(field.member);
}

// The seconds of `Custom Timestamp` are local wall-clock time written as if
// it were UTC: the picker shows the fields of that UTC time.
wxDateTime WallClock(int64_t seconds) {
  const time_t instant = static_cast<time_t>(seconds);
  tm fields{};
  if (!gmtime_r(&instant, &fields)) return wxDateTime::Now();
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(fields.tm_mday), static_cast<wxDateTime::Month>(fields.tm_mon),
                    fields.tm_year + 1900, static_cast<wxDateTime::wxDateTime_t>(fields.tm_hour),
                    static_cast<wxDateTime::wxDateTime_t>(fields.tm_min));
}

// The seconds a date row's text names ("2031/02/03 10:05"), or nothing
// when it names no date the settings file can hold: text that is no date,
// a day its month does not have, or a time beyond the 32 bits of the field
// (before 1901/12/13 20:46 or after 2038/01/19 03:14).
std::optional<int64_t> ReadDate(const wxString& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, length = 0;
  const std::string date = FromWx(text.Strip(wxString::both));
  if (std::sscanf(date.c_str(), "%d/%d/%d %d:%d%n", &year, &month, &day, &hour, &minute, &length) != 5 ||
      length != static_cast<int>(date.size())) {
    return std::nullopt;
  }
  tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  const time_t seconds = timegm(&fields);
  // timegm carries a 30th of February into March: such a date is none.
  const bool exists = fields.tm_year == year - 1900 && fields.tm_mon == month - 1 && fields.tm_mday == day &&
                      fields.tm_hour == hour && fields.tm_min == minute;
  if (!exists || seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int64_t>(seconds);
}

// Selects the first entry that equals the text ignoring case, if any.
void SelectIgnoringCase(wxChoice* list, const std::string& text) {
  for (unsigned i = 0; i < list->GetCount(); ++i) {
    if (EqualsIgnoreCase(FromWx(list->GetString(i)), text)) {
      list->SetSelection(static_cast<int>(i));
      return;
    }
  }
}

struct RowRef {
  std::string_view key;
  std::string_view section = {};
};

enum class Effect { Enable, Show, ShowPanel };

// A row that enables or shows others, depending on its value (a switch's
// 0 or 1, a list's selected index).
struct Dependency {
  RowRef controller;
  bool (*when)(int value);
  Effect effect;
  std::array<RowRef, 5> targets;  // rows, or panels for ShowPanel
};

bool Checked(int value) { return value != 0; }
bool First(int value) { return value == 1; }
bool Second(int value) { return value == 2; }
bool Eight16Bit(int value) { return value == 1 || value == 2; }
bool FortyEightBit(int value) { return value == 4 || value == 5; }

constexpr Dependency kDependencies[] = {
    {{"RAW Load As"}, Eight16Bit, Effect::Enable, {{{"RAW Header Size"}, {"RAW Image Width"}, {"RAW Image Height"}}}},
    {{"RAW Load As"}, FortyEightBit, Effect::Enable, {{{"RAW Tone Mapping"}}}},
    {{"Do Image Rotation"},
     Checked,
     Effect::Enable,
     {{{"Image Rotation Type"}, {"Image Rotation", "Transform"}, {"Image Rotation Back Color"}}}},
    {{"Do Image Resize"},
     Checked,
     Effect::Enable,
     {{{"Image Width"}, {"Image Height"}, {"Keep Aspect Ratio"}, {"Image Resize Type"}, {"Image Resize Algorithm"}}}},
    {{"Do Image Threshold"}, Checked, Effect::Enable, {{{"Image Threshold"}}}},
    {{"Do Image Dither"}, Checked, Effect::Enable, {{{"Image Dither Algorithm"}}}},
    {{"Do Frame"}, First, Effect::ShowPanel, {{{kFrameSolidPanel}}}},
    {{"Do Watermark"}, First, Effect::ShowPanel, {{{kWatermarkTextPanel}}}},
    {{"Do Watermark"}, Second, Effect::ShowPanel, {{{kWatermarkImagePanel}}}},
    {{"Text Size"}, First, Effect::Show, {{{"Text Scale"}}}},
    {{"Image Size"}, First, Effect::Show, {{{"Image Scale"}}}},
    {{"File Timestamp"}, Second, Effect::Enable, {{{"Custom Timestamp"}}}},
};

std::string PanelName(bool output, std::string_view format) {
  return std::string(output ? "output:" : "input:") + std::string(format);
}

}  // namespace

struct PreferencesWindow::Grid {
  int pitch = 30;   // from one row to the next
  int height = 21;  // of a row's controls
  int spinWidth = 70;
  int buttonWidth = 22;  // of a "..." button
  int unitWidth = 70;    // of a unit list
};

PreferencesWindow::PreferencesWindow(MainWindow& owner, WindowSession& session, int category)
    : wxDialog(&owner, wxID_ANY, ToWx(session.Text("Preferences", "Title")), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      owner_(owner),
      session_(session),
      settings_(session.settings),
      grid_(std::make_unique<Grid>()) {
  SetClientSize(600, 350);
  BuildFrame();
  BuildPages();
  Fill();
  ShowCategory(category >= 0 && category < static_cast<int>(pages_.size()) ? category : 0);
  wxPoint place = owner.GetPosition() + (owner.GetSize() - GetSize()) / 2;
  SetPosition(wxPoint(std::max(place.x, 0), std::max(place.y, 0)));
  categories_->SetFocus();
}

PreferencesWindow::~PreferencesWindow() = default;

void PreferencesWindow::Open(MainWindow& owner, WindowSession& session, int category) {
  PreferencesWindow window(owner, session, category);
  const wxWindowDisabler others(&window);
  window.ShowModal();
}

void PreferencesWindow::BuildFrame() {
  categories_ = new wxTreeCtrl(this, wxID_ANY, wxPoint(10, 10), wxSize(120, 295),
                               wxTR_HIDE_ROOT | wxTR_NO_LINES | wxTR_SINGLE);
  // The categories have no children: no room goes to indenting them.
  categories_->SetIndent(0);
  categories_->SetSpacing(2);
  auto* icons = new wxImageList(kIconSide, kIconSide);
  for (const PageSpec& page : PreferencePages()) icons->Add(SetBitmap(session_.images.iconsA, page.iconKey, kIconSide));
  categories_->AssignImageList(icons);
  const wxTreeItemId root = categories_->AddRoot(wxEmptyString);
  int image = 0;
  for (const PageSpec& page : PreferencePages()) {
    categories_->AppendItem(root, ToWx(session_.Text("Preferences", page.categoryKey)), image++);
  }
  categories_->Bind(wxEVT_TREE_SEL_CHANGED, &PreferencesWindow::OnCategory, this);

  auto* header = new wxPanel(this, wxID_ANY, wxPoint(140, 10), wxSize(450, 30), wxBORDER_STATIC);
  header->SetBackgroundColour(*wxWHITE);
  caption_ = new wxStaticText(header, wxID_ANY, wxEmptyString, wxPoint(9, 6), wxSize(330, 20), wxST_NO_AUTORESIZE);
  caption_->SetFont(wxFontInfo(10).Bold());
  caption_->SetBackgroundColour(*wxWHITE);

  const struct {
    int id;
    std::string_view key;
    int x;
  } buttons[] = {{wxID_RESET, "Defaults", 10}, {wxID_OK, "OK", 420}, {wxID_CANCEL, "Cancel", 510}};
  for (const auto& spec : buttons) {
    auto* button = new wxButton(this, spec.id, ToWx(session_.Text("Dialog", spec.key)));
    const int height = std::max(25, button->GetBestSize().y);
    button->SetSize(spec.x, 340 - height, 80, height);
  }
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Accept(); }, wxID_OK);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ResetToDefaults(); }, wxID_RESET);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(wxID_CANCEL); }, wxID_CANCEL);
  SetEscapeId(wxID_CANCEL);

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
  grid_->unitWidth = std::max(70, units->GetBestSize().x);
  grid_->height = std::max({21, choice->GetBestSize().y, spin->GetBestSize().y});
  grid_->pitch = std::max(30, grid_->height + 4);
  grid_->spinWidth = std::max({70, spin->GetBestSize().x, decimals->GetBestSize().x});
  grid_->buttonWidth = std::max({22, more->GetBestSize().x, grid_->height});
  for (wxWindow* probe : std::initializer_list<wxWindow*>{choice, spin, decimals, more, units}) probe->Destroy();
}

wxScrolledWindow* PreferencesWindow::BuildPanel(wxWindow* page, std::string_view name, std::span<const RowSpec> rows,
                                                int top) {
  auto* panel = new wxScrolledWindow(page, wxID_ANY, wxPoint(0, top), wxSize(kPanelWidth, kPageHeight - top),
                                     wxVSCROLL | wxBORDER_NONE);
  panel->SetScrollRate(0, kScrollStep);
  panel->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
  BuildRows(panel, rows, *grid_, 0);
  panel->SetVirtualSize(kPanelWidth - 30, 20 + grid_->pitch * static_cast<int>(rows.size()));
  panel->Hide();
  panels_.emplace_back(name, panel);
  return panel;
}

void PreferencesWindow::BuildFormatPanels(wxWindow* page, const PageSpec& spec, bool output) {
  static constexpr std::string_view kInputPanels[] = {"dds", "gif", "ico", "psd", "raw", "tiff"};
  if (!output) {
    for (const std::string_view format : kInputPanels) {
      const auto panel = std::ranges::find(spec.panels, format, &PanelSpec::name);
      BuildPanel(page, PanelName(false, format), panel->rows, grid_->pitch);
    }
    return;
  }
  // Every output format has a panel that starts with its bit depth.
  for (const auto& entry : session_.registry.outputFormats) {
    const std::string& extension = entry.first;
    const std::string& depthKey = formatKeys_.emplace_back(Upper(extension) + " BPP");
    std::vector<RowSpec>& rows = formatRows_.emplace_back();
    rows.push_back({"Bits Per Pixel", RowKind::BitDepth, depthKey, "Output"});
    const auto panel = std::ranges::find(spec.panels, std::string_view(extension), &PanelSpec::name);
    if (panel != spec.panels.end()) rows.insert(rows.end(), panel->rows.begin(), panel->rows.end());
    BuildPanel(page, PanelName(true, extension), rows, grid_->pitch);
  }
}

void PreferencesWindow::BuildPages() {
  for (const PageSpec& spec : PreferencePages()) {
    const bool ownRows = spec.kind == PageKind::Plain || spec.kind == PageKind::Scrolled;
    auto* page = new wxScrolledWindow(this, wxID_ANY, kPageArea, wxSize(kPanelWidth, kPageHeight),
                                      wxVSCROLL | wxBORDER_NONE);
    page->SetScrollRate(0, kScrollStep);
    page->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_DEFAULT);
    BuildRows(page, spec.rows, *grid_, 0);
    // A page that holds panels keeps its first row above them and does not
    // scroll itself; the panels do.
    page->SetVirtualSize(kPanelWidth - 30, ownRows ? 20 + grid_->pitch * static_cast<int>(spec.rows.size()) : 0);
    if (spec.kind == PageKind::InputFormats || spec.kind == PageKind::OutputFormats) {
      BuildFormatPanels(page, spec, spec.kind == PageKind::OutputFormats);
    } else if (spec.kind == PageKind::Panels) {
      for (const PanelSpec& panel : spec.panels) BuildPanel(page, panel.name, panel.rows, grid_->pitch);
    }
    page->Hide();
    pages_.push_back(page);
  }
}

void PreferencesWindow::BuildRows(wxWindow* parent, std::span<const RowSpec> rows, const Grid& grid, int firstRow) {
  int index = firstRow;
  for (const RowSpec& spec : rows) {
    const FieldDescriptor* field = spec.key.empty() ? nullptr : FindSettingsField(spec.key, spec.section);
    auto& row = *rows_.emplace_back(std::make_unique<PreferenceRow>(spec, field));
    const int top = 10 + grid.pitch * index++;
    row.label = new wxStaticText(parent, wxID_ANY, ToWx(session_.Text("Preferences", spec.labelKey)));
    const int labelHeight = row.label->GetBestSize().y;
    row.label->SetSize(10, top + (grid.height - labelHeight) / 2, kLabelWidth, labelHeight);
    AddControls(row, parent, top);
  }
}

void PreferencesWindow::AddControls(Row& row, wxWindow* parent, int top) {
  const Grid& grid = *grid_;
  const int h = grid.height;
  const auto place = [&](wxWindow* control, int x, int width) {
    control->SetSize(x, top, width, h);
    row.controls.push_back(control);
    return control;
  };
  const auto changed = [this, &row](wxEvent&) { RowChanged(row); };
  const int listWidth = kRowWidth - grid.buttonWidth - 4;
  const int buttonX = kControlX + kRowWidth - grid.buttonWidth;
  const auto moreButton = [&](void (PreferencesWindow::*pick)(Row&)) {
    auto* button = new wxButton(parent, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    place(button, buttonX, grid.buttonWidth)->Bind(wxEVT_BUTTON, [this, &row, pick](wxCommandEvent&) { (this->*pick)(row); });
  };
  switch (row.spec.kind) {
    case RowKind::Choice:
    case RowKind::Language:
    case RowKind::Theme:
    case RowKind::BitDepth:
      place(new wxChoice(parent, wxID_ANY), kControlX, kRowWidth)->Bind(wxEVT_CHOICE, changed);
      break;
    case RowKind::FormatChoice:
      place(new wxBitmapComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY),
            kControlX, kRowWidth)
          ->Bind(wxEVT_COMBOBOX, changed);
      break;
    case RowKind::Switch:
      place(new wxCheckBox(parent, wxID_ANY, wxEmptyString), kControlX, kRowWidth)->Bind(wxEVT_CHECKBOX, changed);
      break;
    case RowKind::Text:
      place(new wxTextCtrl(parent, wxID_ANY), kControlX, kRowWidth);
      break;
    case RowKind::Number: {
      auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                   wxTextValidator(wxFILTER_DIGITS));
      auto* unit = new wxChoice(parent, wxID_ANY);
      for (const std::string_view key : row.spec.entries) unit->Append(ToWx(session_.Text("Preferences", key)));
      unit->SetSelection(0);
      place(field, kControlX, kRowWidth - grid.unitWidth - 10);
      place(unit, kControlX + kRowWidth - grid.unitWidth, grid.unitWidth);
      break;
    }
    case RowKind::Slider:
    case RowKind::Gamma: {
      const int trackWidth = kRowWidth - grid.spinWidth - 4;
      place(new wxSlider(parent, wxID_ANY, 0, 0, 1), kControlX, trackWidth)->Bind(wxEVT_SLIDER, [this, &row](wxCommandEvent&) {
        PairSlider(row, true);
      });
      wxWindow* spin = row.spec.kind == RowKind::Gamma
                           ? static_cast<wxWindow*>(new wxSpinCtrlDouble(parent, wxID_ANY))
                           : static_cast<wxWindow*>(new wxSpinCtrl(parent, wxID_ANY));
      place(spin, kControlX + kRowWidth - grid.spinWidth, grid.spinWidth);
      spin->Bind(wxEVT_SPINCTRL, [this, &row](wxSpinEvent&) { PairSlider(row, false); });
      spin->Bind(wxEVT_SPINCTRLDOUBLE, [this, &row](wxSpinDoubleEvent&) { PairSlider(row, false); });
      break;
    }
    case RowKind::Colour: {
      auto* button = new wxBitmapButton(parent, wxID_ANY, Swatch({}, kSwatch));
      place(button, kControlX, 44)->Bind(wxEVT_BUTTON, [this, &row](wxCommandEvent&) { PickColour(row); });
      place(new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY), 220,
            kRowWidth - 50);
      break;
    }
    case RowKind::ColourList:
      place(new wxBitmapComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_READONLY),
            kControlX, listWidth);
      moreButton(&PreferencesWindow::PickListColour);
      break;
    case RowKind::Font:
      place(new wxChoice(parent, wxID_ANY), kControlX, listWidth);
      moreButton(&PreferencesWindow::PickFont);
      break;
    case RowKind::File:
      place(new wxTextCtrl(parent, wxID_ANY), kControlX, listWidth);
      moreButton(&PreferencesWindow::PickImage);
      break;
    case RowKind::Date:
      place(new wxTextCtrl(parent, wxID_ANY), kControlX, kRowWidth);
      break;
  }
}

void PreferencesWindow::Fill() {
  for (const auto& row : rows_) {
    FillRow(*row);
    ApplyRules(*row);
  }
  for (const auto& row : rows_) row->filled = row->Shown();
  // This window has no control for it; the settings file keeps the words.
  std::string& delimiter = settings_.csvDelimiter;
  if (EqualsIgnoreCase(delimiter, "tab")) delimiter = "\t";
  if (EqualsIgnoreCase(delimiter, "space")) delimiter = " ";
  if (EqualsIgnoreCase(delimiter, "crlf")) delimiter = "\r\n";
}

void PreferencesWindow::FillRow(Row& row) {
  const FieldDescriptor* field = row.field;
  const auto number = [&] { return FieldNumber(settings_, field->member); };
  switch (row.spec.kind) {
    case RowKind::Choice: {
      auto* list = row.At<wxChoice>();
      for (const std::string_view key : row.spec.entries) list->Append(ToWx(session_.Text("Preferences", key)));
      // A value the list does not offer (from a hand-edited file) shows as
      // no entry, so that it stands out; it is kept unless one is picked.
      const int64_t value = field ? number() : 0;
      list->SetSelection(value >= 0 && value < list->GetCount() ? static_cast<int>(value) : wxNOT_FOUND);
      break;
    }
    case RowKind::Language:
      row.At<wxChoice>()->Append("English");
      row.At<wxChoice>()->SetSelection(0);
      break;
    case RowKind::Theme: {
      InstalledThemes themes = session_.themes;
      std::ranges::sort(themes, [](const InstalledTheme& a, const InstalledTheme& b) {
        return ToLower(a.key) < ToLower(b.key);
      });
      auto* list = row.At<wxChoice>();
      for (const InstalledTheme& theme : themes) {
        if (theme.name.empty() || row.values.size() == kMostEntries) continue;
        list->Append(ToWx(theme.name));
        row.values.push_back(theme.key);
      }
      if (row.values.empty()) {
        list->Append(ToWx(session_.Text("Preferences", "None")));
        row.values.emplace_back();
      }
      const auto selected = std::ranges::find(row.values, settings_.uiTheme);
      list->SetSelection(selected == row.values.end() ? 0 : static_cast<int>(selected - row.values.begin()));
      break;
    }
    case RowKind::FormatChoice: {
      const bool output = field->section == "Output";
      const auto& formats = output ? session_.edition.outputFormats : session_.edition.inputFormats;
      auto* list = row.At<wxBitmapComboBox>();
      const wxBitmap icon = SetBitmap(session_.images.iconsA, "New", kIconSide);
      for (size_t i = 0; i < formats.size() && i < kMostEntries; ++i) {
        list->Append(ToWx(Upper(formats[i])), icon);
        row.values.push_back(formats[i]);
      }
      const auto selected = std::ranges::find(row.values, TextField(settings_, *field));
      if (!row.values.empty()) {
        list->SetSelection(selected == row.values.end() ? 0 : static_cast<int>(selected - row.values.begin()));
      }
      break;
    }
    case RowKind::BitDepth: {
      auto* list = row.At<wxChoice>();
      list->Append(ToWx(session_.Text("Preferences", "Auto")));
      const std::string format = ToLower(field->key.substr(0, field->key.find(' ')));
      const OutputFormat* registered = session_.registry.outputFormats.Find(format);
      for (const std::string& depth : ListElements(registered ? registered->bitDepths : std::string())) {
        if (list->GetCount() < kMostEntries && !depth.empty()) list->Append(ToWx(depth));
      }
      // A depth the format does not offer shows, and is stored, as Auto.
      const int found = list->FindString(ToWx(std::to_string(number())));
      list->SetSelection(found == wxNOT_FOUND ? 0 : found);
      break;
    }
    case RowKind::Switch:
      row.At<wxCheckBox>()->SetValue(number() != 0);
      break;
    case RowKind::Text:
    case RowKind::File:
      row.At<wxTextCtrl>()->ChangeValue(ToWx(TextField(settings_, *field)));
      break;
    case RowKind::Number: {
      row.At<wxTextCtrl>()->ChangeValue(std::to_string(number()));
      if (const FieldDescriptor* unit = row.spec.unitKey.empty() ? nullptr : FindSettingsField(row.spec.unitKey)) {
        const int64_t last = static_cast<int64_t>(row.At<wxChoice>(1)->GetCount()) - 1;
        row.At<wxChoice>(1)->SetSelection(static_cast<int>(std::clamp<int64_t>(FieldNumber(settings_, unit->member), 0, last)));
      }
      break;
    }
    case RowKind::Slider: {
      const auto range = std::get<ValueRange>(field->values);
      const int low = static_cast<int>(range.min), high = static_cast<int>(range.max);
      const int offset = low < 0 ? -low : 0;
      row.At<wxSlider>()->SetRange(low + offset, high + offset);
      row.At<wxSpinCtrl>(1)->SetRange(low, high);
      const int value = static_cast<int>(std::clamp<int64_t>(number(), low, high));
      row.At<wxSlider>()->SetValue(value + offset);
      row.At<wxSpinCtrl>(1)->SetValue(value);
      break;
    }
    case RowKind::Gamma: {
      const auto range = std::get<ValueRange>(field->values);
      auto* spin = row.At<wxSpinCtrlDouble>(1);
      spin->SetDigits(2);
      spin->SetIncrement(0.01);
      spin->SetRange(range.min, range.max);
      const float gamma = settings_.*std::get<float Settings::*>(field->member);
      const int hundredths = static_cast<int>(std::lround(std::clamp<double>(gamma, range.min, range.max) * 100));
      row.At<wxSlider>()->SetRange(static_cast<int>(std::lround(range.min * 100)),
                                   static_cast<int>(std::lround(range.max * 100)));
      row.At<wxSlider>()->SetValue(hundredths);
      spin->SetValue(hundredths / 100.0);
      break;
    }
    case RowKind::Colour: {
      const RgbColour colour = ParseHexColor(TextField(settings_, *field));
      row.At<wxBitmapButton>()->SetBitmapLabel(Swatch(colour, kSwatch));
      row.At<wxTextCtrl>(1)->ChangeValue(ColourToText(colour));
      break;
    }
    case RowKind::ColourList: {
      auto* list = row.At<wxBitmapComboBox>();
      for (const std::string& element : ListElements(TextField(settings_, *FindSettingsField(row.spec.listKey)))) {
        const RgbColour colour = ParseHexColor(element);
        list->Append(ToWx(ColourName(session_.catalogue, element)), Swatch(colour, wxSize(kIconSide, kIconSide)));
        row.values.push_back(ColourToText(colour));
      }
      const auto selected = std::ranges::find(row.values, ColourToText(ParseHexColor(TextField(settings_, *field))));
      if (!row.values.empty()) {
        list->SetSelection(selected == row.values.end() ? 0 : static_cast<int>(selected - row.values.begin()));
      }
      break;
    }
    case RowKind::Font: {
      if (settings_.fonts.empty()) settings_.fonts = settings_.font;
      auto* list = row.At<wxChoice>();
      for (const std::string& name : ListElements(settings_.fonts)) list->Append(ToWx(name));
      if (list->GetCount() > 0) list->SetSelection(0);
      SelectIgnoringCase(list, settings_.font);
      break;
    }
    case RowKind::Date:
      row.At<wxTextCtrl>()->ChangeValue(WallClock(number()).Format(kDateFormat));
      break;
  }
}

void PreferencesWindow::StoreRow(Row& row) {
  const FieldDescriptor* field = row.field;
  if (!field) return;
  const auto store = [&](int64_t value) { SetFieldNumber(settings_, field->member, value); };
  switch (row.spec.kind) {
    case RowKind::Choice:
    case RowKind::Switch:
      store(row.Value());
      break;
    case RowKind::Language:
      TextField(settings_, *field) = "en";
      break;
    case RowKind::Theme:
    case RowKind::FormatChoice:
      if (row.Value() != wxNOT_FOUND) TextField(settings_, *field) = row.values[static_cast<size_t>(row.Value())];
      break;
    case RowKind::BitDepth:
      store(row.Value() <= 0 ? 0 : LeadingNumber(FromWx(row.At<wxChoice>()->GetStringSelection())));
      break;
    case RowKind::Text:
    case RowKind::File:
      TextField(settings_, *field) = OneLine(row.At<wxTextCtrl>()->GetValue());
      break;
    case RowKind::Number:
      store(LeadingNumber(FromWx(row.At<wxTextCtrl>()->GetValue())));
      if (const FieldDescriptor* unit = row.spec.unitKey.empty() ? nullptr : FindSettingsField(row.spec.unitKey)) {
        SetFieldNumber(settings_, unit->member, row.At<wxChoice>(1)->GetSelection());
      }
      break;
    case RowKind::Slider:
      store(row.At<wxSpinCtrl>(1)->GetValue());
      break;
    case RowKind::Gamma:
      settings_.*std::get<float Settings::*>(field->member) =
          static_cast<float>(std::lround(row.At<wxSpinCtrlDouble>(1)->GetValue() * 100) / 100.0);
      break;
    case RowKind::Colour:
      TextField(settings_, *field) = ColourToText(ParseHexColor(FromWx(row.At<wxTextCtrl>(1)->GetValue())));
      break;
    case RowKind::ColourList:
      if (row.Value() != wxNOT_FOUND) TextField(settings_, *field) = row.values[static_cast<size_t>(row.Value())];
      break;
    case RowKind::Font:
      if (row.Value() != wxNOT_FOUND) TextField(settings_, *field) = FromWx(row.At<wxChoice>()->GetStringSelection());
      break;
    case RowKind::Date: {
      // Accept refused a text that is no date; a time left in its minute
      // keeps its seconds.
      const std::optional<int64_t> picked = ReadDate(row.At<wxTextCtrl>()->GetValue());
      const int64_t stored = FieldNumber(settings_, field->member);
      if (picked && *picked != stored - (stored % 60 + 60) % 60) store(*picked);
      break;
    }
  }
}

void PreferencesWindow::RowChanged(Row& row) { ApplyRules(row); }

void PreferencesWindow::ApplyRules(Row& row) {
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
  for (const Dependency& rule : kDependencies) {
    if (!row.Is(rule.controller.key, rule.controller.section)) continue;
    const bool on = rule.when(row.Value());
    for (const RowRef& target : rule.targets) {
      if (target.key.empty()) break;
      if (rule.effect == Effect::ShowPanel) {
        if (wxWindow* panel = Panel(target.key)) panel->Show(on);
      } else if (Row* dependent = FindRow(target.key, target.section)) {
        rule.effect == Effect::Enable ? dependent->Enable(on) : dependent->Show(on);
      }
    }
  }
}

void PreferencesWindow::PairSlider(Row& row, bool fromTrack) {
  auto* track = row.At<wxSlider>();
  if (row.spec.kind == RowKind::Gamma) {
    auto* spin = row.At<wxSpinCtrlDouble>(1);
    if (fromTrack) {
      spin->SetValue(track->GetValue() / 100.0);
    } else {
      track->SetValue(static_cast<int>(std::lround(spin->GetValue() * 100)));
    }
    return;
  }
  auto* spin = row.At<wxSpinCtrl>(1);
  const int offset = spin->GetMin() < 0 ? -spin->GetMin() : 0;
  if (fromTrack) {
    spin->SetValue(track->GetValue() - offset);
  } else {
    spin->SetValue(std::clamp(spin->GetValue(), spin->GetMin(), spin->GetMax()));
    track->SetValue(spin->GetValue() + offset);
  }
}

void PreferencesWindow::PickColour(Row& row) {
  const RgbColour current = ParseHexColor(FromWx(row.At<wxTextCtrl>(1)->GetValue()));
  const std::optional<wxColour> picked = session_.chooseColour(this, ToWxColour(current));
  if (!picked) return;
  const RgbColour chosen = FromWxColour(*picked);
  if (chosen == current) return;
  row.At<wxBitmapButton>()->SetBitmapLabel(Swatch(chosen, kSwatch));
  row.At<wxTextCtrl>(1)->ChangeValue(ColourToText(chosen));
}

void PreferencesWindow::PickListColour(Row& row) {
  const int selected = row.Value();
  const RgbColour current =
      selected == wxNOT_FOUND ? RgbColour{} : ParseHexColor(row.values[static_cast<size_t>(selected)]);
  const std::optional<wxColour> picked = session_.chooseColour(this, ToWxColour(current));
  if (!picked) return;
  const std::string chosen = ColourToText(FromWxColour(*picked));
  std::string& list = TextField(settings_, *FindSettingsField(row.spec.listKey));
  const std::vector<std::string> listed = ListElements(list);
  const bool known = std::ranges::any_of(listed, [&](const std::string& element) {
    return ParseHexColor(element) == ParseHexColor(chosen);
  });
  if (!known) {
    // The list keeps the colour even when the window is cancelled.
    row.At<wxBitmapComboBox>()->Append(ToWx(ColourName(session_.catalogue, chosen)),
                                       Swatch(ParseHexColor(chosen), wxSize(kIconSide, kIconSide)));
    row.values.push_back(chosen);
    list += "," + chosen;
  }
  row.At<wxBitmapComboBox>()->SetSelection(
      static_cast<int>(std::ranges::find(row.values, chosen) - row.values.begin()));
}

void PreferencesWindow::PickFont(Row& row) {
  auto* list = row.At<wxChoice>();
  Row* size = FindRow("Font Size");
  Row* style = FindRow("Font Style");
  wxFontData data;
  data.EnableEffects(false);
  data.SetInitialFont(wxFontInfo(static_cast<double>(std::max<int64_t>(
                                     1, LeadingNumber(FromWx(size->At<wxTextCtrl>()->GetValue())))))
                          .FaceName(list->GetStringSelection()));
  wxFontDialog dialog(this, data);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxFont chosen = dialog.GetFontData().GetChosenFont();
  std::string face = FromWx(chosen.GetFaceName());
  std::erase(face, ',');
  const std::vector<std::string> fonts = ListElements(settings_.fonts);
  if (!face.empty() && std::ranges::find(fonts, face) == fonts.end()) {
    // The list keeps the font even when the window is cancelled.
    list->Append(ToWx(face));
    settings_.fonts += "," + face;
  }
  SelectIgnoringCase(list, face);
  size->At<wxTextCtrl>()->ChangeValue(std::to_string(chosen.GetPointSize()));
  // Regular, Bold, Italic and Bold Italic stand for the flags 0, 256, 512 and 768.
  const int flags = (chosen.GetWeight() == wxFONTWEIGHT_BOLD ? 256 : 0) +
                    (chosen.GetStyle() == wxFONTSTYLE_ITALIC ? 512 : 0);
  style->At<wxChoice>()->SetSelection(flags / 256);
}

void PreferencesWindow::PickImage(Row& row) {
  auto* field = row.At<wxTextCtrl>();
  const std::string current(Trim(FromWx(field->GetValue())));
  const std::string pictures = "*.jpg;*.jpeg;*.jpe;*.jif;*.png;*.bmp;*.rle;*.dib";
  const std::string filter = session_.Text("Dialog", "All Supported Files") + "|" + pictures +
                             "|JPEG File|*.jpg;*.jpeg;*.jpe;*.jif|Portable Network Graphics|*.png|"
                             "Windows or OS/2 Bitmap|*.bmp;*.rle;*.dib|" +
                             session_.Text("Dialog", "All Files") + " (*.*)|*.*";
  const std::string folder(FolderPart(current));
  const std::vector<std::string> chosen = session_.choosePaths(
      this, {PathDialogKind::OpenFile, session_.Text("Dialog", "Select Watermark Image"), folder,
             current.substr(folder.size()), filter});
  if (!chosen.empty()) field->ChangeValue(ToWx(chosen.front()));
}

void PreferencesWindow::SetReloadRequest() {
  const Row* theme = FindRow("UI Theme");
  const Row* size = FindRow("UI Size");
  if (size->Value() != ChoiceIndex(settings_.uiSize)) session_.uiReload = UiReloadRequest::IconSize;
  if (theme->Value() != wxNOT_FOUND && theme->values[static_cast<size_t>(theme->Value())] != settings_.uiTheme) {
    session_.uiReload = UiReloadRequest::Theme;
  }
}

// A date row that names no date the settings can hold keeps the window
// open, with a message that says what it takes.
bool PreferencesWindow::DatesAreValid() {
  for (const auto& row : rows_) {
    if (row->spec.kind != RowKind::Date) continue;
    auto* field = row->At<wxTextCtrl>();
    if (ReadDate(field->GetValue())) continue;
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
  if (!DatesAreValid()) return;
  SetReloadRequest();
  // A row the user left as it was keeps what the settings held, byte for
  // byte, even a value out of its range: only what was picked is stored.
  const Settings before = settings_;
  for (const auto& row : rows_) {
    if (row->Shown() != row->filled) StoreRow(*row);
  }
  const bool adjusted = settings_.imageBrightness != before.imageBrightness ||
                        settings_.imageContrast != before.imageContrast ||
                        std::bit_cast<uint32_t>(settings_.imageGamma) != std::bit_cast<uint32_t>(before.imageGamma) ||
                        settings_.imageInvert != before.imageInvert;
  if (adjusted) {
    settings_.doImageColorCorrection = settings_.imageBrightness != 0 || settings_.imageContrast != 0 ||
                                       settings_.imageGamma != 1.0f || settings_.imageInvert != 0;
  }
  SaveSettings(settings_, session_.settingsPath, session_.edition);
  owner_.ApplySettingsToMainWindow(FindRow("Format", "Output")->Value());
  Finish(wxID_OK);
}

void PreferencesWindow::ResetToDefaults() {
  if (!AskYesNo(session_.Text("Msg", "Ask reset to defaults"), session_.Text("Msg", "Reset to Defaults"),
                MessageIcon::Question)) {
    return;
  }
  const wxRect desktop = wxDisplay().GetClientArea();
  ApplyDefaultSettings(settings_, false, session_.edition, DesktopSize{desktop.width, desktop.height});
  SetReloadRequest();
  SaveSettings(settings_, session_.settingsPath, session_.edition);
  owner_.ApplySettingsToMainWindow(FindRow("Format", "Output")->Value());
  Finish(wxID_OK);
}

void PreferencesWindow::Finish(int code) {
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
  caption_->SetLabelText(ToWx(session_.Text("Preferences", PreferencePages()[static_cast<size_t>(category)].categoryKey)));
  for (size_t i = 0; i < pages_.size(); ++i) pages_[i]->Show(static_cast<int>(i) == category);
  wxTreeItemIdValue cookie;
  wxTreeItemId item = categories_->GetFirstChild(categories_->GetRootItem(), cookie);
  for (int i = 0; i < category && item.IsOk(); ++i) item = categories_->GetNextChild(categories_->GetRootItem(), cookie);
  if (item.IsOk() && categories_->GetSelection() != item) categories_->SelectItem(item);
}

PreferencesWindow::Row* PreferencesWindow::FindRow(std::string_view key, std::string_view section) const {
  for (const auto& row : rows_) {
    if (row->Is(key, section)) return row.get();
  }
  return nullptr;
}

wxWindow* PreferencesWindow::Page(int category) const { return pages_.at(static_cast<size_t>(category)); }

wxWindow* PreferencesWindow::Panel(std::string_view name) const {
  for (const auto& [panelName, panel] : panels_) {
    if (panelName == name) return panel;
  }
  return nullptr;
}

}  // namespace quillmark
