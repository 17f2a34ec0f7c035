/*
 * Makes, fills and stores the controls of preference rows, with one table entry of functions per
 * kind of row. Creating a row appends its controls to the row in a fixed order, and filling,
 * storing and the slider pairing fetch them again by that position. Lists whose entries stand for
 * stored values also fill `row.values`, one value per entry in the same order, so a selection
 * index leads back to the value. Controls must therefore be created first, filled next and stored
 * last. Edits reach the window through `context.changed`, and the control handlers keep quiet once
 * `context.ending` is set.
 */
#include "ui/preferences/row_binding.h"

#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datetime.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/chain/colour.h"
#include "engine/formats/format_registry.h"
#include "platform/text.h"
#include "ui/bitmaps.h"
#include "ui/preferences/colours.h"
#include "ui/preferences/pickers.h"
#include "ui/read_only_combo.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

using Row = PreferenceRow;

// The cap holds for themes, formats and bit depths; the colour and font lists are filled without
// it.
constexpr size_t kMostEntries = 128;
// The custom time to the minute, year first.
const wxString kDateFormat = "%Y/%m/%d %H:%M";

// A plain integer: an optional sign and the digits that follow; 0 when none.
int64_t LeadingNumber(const std::string& text) { return ReadInteger(text, " ", false); }

// Text as the one-line fields store it: no spaces around it, no tab or line end.
std::string OneLine(const wxString& text) {
  // Tabs and line ends are dropped, not turned into spaces, so "a<tab>b" becomes "ab". Trimming
  // comes last because dropping a line end can leave a space at the edge: "a " followed by a line
  // end ends up as "a".
  std::string line;
  for (const char c : FromWx(text)) {
    if (c != '\t' && c != '\r' && c != '\n') line += c;
  }
  return std::string(Trim(line));
}

// The reference points into the given settings, so the same call serves for reading and for
// writing. The member must be one of the string fields; `std::get` throws for another type.
std::string& TextField(Settings& settings, const FieldMember& member) {
  return settings.*std::get<std::string Settings::*>(member);
}

// Reads through `row.field`, so the row must have one; FillChoice checks for that before it calls
// this.
int64_t Number(const Row& row, const Settings& settings) { return FieldNumber(settings, row.field->member); }

// The seconds of `Custom Timestamp` are local wall-clock time written as if
// it were UTC: the picker shows the fields of that UTC time. The calendar is
// counted here rather than by the C library, whose Windows form knows no
// time before 1970.
wxDateTime WallClock(int64_t seconds) {
  using namespace std::chrono;
  const sys_seconds instant{std::chrono::seconds(seconds)};
  // Rounding down, not towards zero, keeps the time of day from going negative before 1970: -60
  // seconds gives 1969/12/31 and 23:59.
  const sys_days day = floor<days>(instant);
  const year_month_day date(day);
  const hh_mm_ss time(instant - day);
  // wxDateTime counts months from 0 and chrono from 1, hence the subtraction. The seconds within
  // the minute are left out here; StoreDate takes care not to lose them.
  return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(static_cast<unsigned>(date.day())),
                    static_cast<wxDateTime::Month>(static_cast<unsigned>(date.month()) - 1),
                    static_cast<int>(date.year()), static_cast<wxDateTime::wxDateTime_t>(time.hours().count()),
                    static_cast<wxDateTime::wxDateTime_t>(time.minutes().count()));
}

// Selects the entry that stands for the value, else the first; none in an
// empty list.
void SelectValue(Row& row, wxItemContainer& list, const std::string& value) {
  // Relies on `row.values` matching the list entry for entry, so both must be filled before this
  // runs.
  if (row.values.empty()) return;
  const auto selected = std::ranges::find(row.values, value);
  list.SetSelection(selected == row.values.end() ? 0 : static_cast<int>(selected - row.values.begin()));
}

// The value of the selected entry, when one is.
const std::string* SelectedValue(const Row& row) {
  // The pointer leads into `row.values` and holds until that vector changes.
  return row.Value() == wxNOT_FOUND ? nullptr : &row.values[static_cast<size_t>(row.Value())];
}

// The order of the Place calls fixes each control's position in the row: the main control comes
// first, at 0, and a spin box, unit list or colour text second, at 1. Changing the order in a
// create function breaks the fill and store functions that go with it.
wxWindow* Place(Row& row, wxWindow* control, int top, int x, int width, const RowGrid& grid) {
  control->SetSize(x, top, width, grid.height);
  row.controls.push_back(control);
  return control;
}

// Runs the row's picker; what it picked is an edit of the row.
void Pick(Row& row, RowContext& context) {
  // The kind must have a `pick` entry, as the kinds with a button do. Since `pick` returns
  // nothing, the change is told whatever came of it.
  BindingOf(row.spec.kind).pick(row, context);
  context.changed(row);
}

// Every edit of the control is one of the row.
template <typename Event>
void TellChanges(wxWindow* control, const wxEventTypeTag<Event>& type, Row& row, RowContext& context) {
  // The handler holds references to the row and the context, so both must stay at their address
  // for as long as the control can send events.
  control->Bind(type, [&row, &context](Event&) {
    if (!context.ending) context.changed(row);
  });
}

// The button ends flush with the row's right edge: with the default grid it starts at 170 + 240 -
// 22 = 388. It is added after the main control, which keeps position 0.
void AddPickButton(Row& row, wxWindow* parent, int top, RowContext& context) {
  auto* button = new wxButton(parent, wxID_ANY, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  Place(row, button, top, kControlX + kRowWidth - context.grid.buttonWidth, context.grid.buttonWidth, context.grid);
  button->Bind(wxEVT_BUTTON, [&row, &context](wxCommandEvent&) { Pick(row, context); });
}

// Leaves room for the "..." button and a gap of 4: with a 22 wide button the list is 214 wide and
// ends at 384, and the button starts at 388.
int ListWidth(const RowGrid& grid) { return kRowWidth - grid.buttonWidth - 4; }

// Keeps the track bar and its spin box together; a signed range runs the
// track bar from 0.
void PairSlider(Row& row, bool fromTrack) {
  auto* track = row.At<wxSlider>();
  // Gamma has its own branch because its spin box is of another class and its track bar runs in
  // hundredths: 2.20 in the box is 220 on the track.
  if (row.spec.kind == RowKind::Gamma) {
    auto* spin = row.At<wxSpinCtrlDouble>(1);
    if (fromTrack) {
      spin->SetValue(track->GetValue() / 100.0);
    } else {
      // Rounded rather than cut off, since a decimal fraction may sit just below its value in
      // binary: 1.15 * 100 comes to 114.99999999999999, which a plain cast would make 114.
      track->SetValue(static_cast<int>(std::lround(spin->GetValue() * 100)));
    }
    return;
  }
  auto* spin = row.At<wxSpinCtrl>(1);
  // For a box from -50 to 50 the offset is 50, so -20 in the box stands at 30 on the track; a
  // range that starts at 0 or above has no offset. FillSlider works out the same offset and the
  // two must agree.
  const int offset = spin->GetMin() < 0 ? -spin->GetMin() : 0;
  if (fromTrack) {
    spin->SetValue(track->GetValue() - offset);
  } else {
    // The box is put in range before the track follows it, so both end on the same value.
    spin->SetValue(std::clamp(spin->GetValue(), spin->GetMin(), spin->GetMax()));
    track->SetValue(spin->GetValue() + offset);
  }
}

// The track bar at the value typed so far, where it is in range.
void FollowTypedValue(Row& row) {
  // Unlike PairSlider this leaves the spin box alone: writing to it would replace the text while
  // it is being typed.
  auto* track = row.At<wxSlider>();
  if (row.spec.kind == RowKind::Gamma) {
    const double typed = row.At<wxSpinCtrlDouble>(1)->GetValue();
    track->SetValue(static_cast<int>(std::lround(typed * 100)));
    return;
  }
  auto* spin = row.At<wxSpinCtrl>(1);
  const int offset = spin->GetMin() < 0 ? -spin->GetMin() : 0;
  track->SetValue(spin->GetValue() + offset);
}

// Creating.

void CreateList(Row& row, wxWindow* parent, int top, RowContext& context) {
  // The list starts empty. The kinds that share this function differ in how they are filled and
  // stored.
  TellChanges(Place(row, new wxChoice(parent, wxID_ANY), top, kControlX, kRowWidth, context.grid), wxEVT_CHOICE, row,
              context);
}

// The fill function fetches this control as a wxBitmapComboBox, and its edits come as combo box
// events rather than choice events.
void CreateFormatList(Row& row, wxWindow* parent, int top, RowContext& context) {
  auto* list = new ReadOnlyBitmapCombo(parent);
  TellChanges(Place(row, list, top, kControlX, kRowWidth, context.grid), wxEVT_COMBOBOX, row, context);
}

void CreateSwitch(Row& row, wxWindow* parent, int top, RowContext& context) {
  TellChanges(Place(row, new wxCheckBox(parent, wxID_ANY, wxEmptyString), top, kControlX, kRowWidth, context.grid),
              wxEVT_CHECKBOX, row, context);
}

// Date rows use this field too; what sets them apart is that they are filled and stored as dates.
void CreateText(Row& row, wxWindow* parent, int top, RowContext& context) {
  TellChanges(Place(row, new wxTextCtrl(parent, wxID_ANY), top, kControlX, kRowWidth, context.grid), wxEVT_TEXT, row,
              context);
}

void CreateNumber(Row& row, wxWindow* parent, int top, RowContext& context) {
  const RowGrid& grid = context.grid;
  // The validator lets the user type digits alone, so no sign can be entered.
  auto* field = new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               wxTextValidator(wxFILTER_DIGITS));
  auto* unit = new wxChoice(parent, wxID_ANY);
  for (const std::string_view key : row.spec.entries) unit->Append(ToWx(context.session.Text("Preferences", key)));
  // A row without a unit setting keeps this first entry, as neither FillNumber nor StoreNumber
  // touches its list.
  unit->SetSelection(0);
  TellChanges(Place(row, field, top, kControlX, kRowWidth - grid.unitWidth - 10, grid), wxEVT_TEXT, row, context);
  TellChanges(Place(row, unit, top, kControlX + kRowWidth - grid.unitWidth, grid.unitWidth, grid), wxEVT_CHOICE, row,
              context);
}

void CreateSlider(Row& row, wxWindow* parent, int top, RowContext& context) {
  const RowGrid& grid = context.grid;
  // The range 0 to 1 is a placeholder until the row is filled. With the default grid the track is
  // 240 - 70 - 4 = 166 wide.
  Place(row, new wxSlider(parent, wxID_ANY, 0, 0, 1), top, kControlX, kRowWidth - grid.spinWidth - 4, grid)
      ->Bind(wxEVT_SLIDER, [&row, &context](wxCommandEvent&) {
        if (context.ending) return;
        // The spin box has to follow before the change is told, because StoreSlider and StoreGamma
        // read the box and not the track.
        PairSlider(row, true);
        context.changed(row);
      });
  wxWindow* spin = row.spec.kind == RowKind::Gamma ? static_cast<wxWindow*>(new wxSpinCtrlDouble(parent, wxID_ANY))
                                                   : static_cast<wxWindow*>(new wxSpinCtrl(parent, wxID_ANY));
  Place(row, spin, top, kControlX + kRowWidth - grid.spinWidth, grid.spinWidth, grid);
  // One function makes both classes of spin box, and each class sends its own event type, so both
  // are bound and the one that does not apply stays silent.
  spin->Bind(wxEVT_SPINCTRL, [&row, &context](wxSpinEvent&) {
    if (context.ending) return;
    PairSlider(row, false);
    context.changed(row);
  });
  spin->Bind(wxEVT_SPINCTRLDOUBLE, [&row, &context](wxSpinDoubleEvent&) {
    if (context.ending) return;
    PairSlider(row, false);
    context.changed(row);
  });
  // What is typed counts at once, as in the other fields; the box is set
  // in range only when it is left, so that "10" can be typed past "1".
  spin->Bind(wxEVT_TEXT, [&row, &context, spin](wxCommandEvent& event) {
    // Lets the spin box handle its own text event as well.
    event.Skip();
    // Only the user types, into the box that has the focus; the filling
    // and the window's end change the text too.
    if (context.ending || wxWindow::FindFocus() != spin) return;
    FollowTypedValue(row);
    context.changed(row);
  });
}

// The swatch comes first and the text second. The text is read-only and has no change handler:
// Pick tells of the change. It starts at 220, 6 past the 44 wide swatch, and ends at 410 like the
// other rows.
void CreateColour(Row& row, wxWindow* parent, int top, RowContext& context) {
  auto* button = new wxBitmapButton(parent, wxID_ANY, Swatch({}, kSwatchSize));
  Place(row, button, top, kControlX, 44, context.grid)->Bind(wxEVT_BUTTON, [&row, &context](wxCommandEvent&) {
    Pick(row, context);
  });
  Place(row, new wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_READONLY), top,
        220, kRowWidth - 50, context.grid);
}

void CreateColourList(Row& row, wxWindow* parent, int top, RowContext& context) {
  auto* list = new ReadOnlyBitmapCombo(parent);
  TellChanges(Place(row, list, top, kControlX, ListWidth(context.grid), context.grid), wxEVT_COMBOBOX, row, context);
  AddPickButton(row, parent, top, context);
}

void CreateFont(Row& row, wxWindow* parent, int top, RowContext& context) {
  TellChanges(Place(row, new wxChoice(parent, wxID_ANY), top, kControlX, ListWidth(context.grid), context.grid),
              wxEVT_CHOICE, row, context);
  AddPickButton(row, parent, top, context);
}

void CreateFile(Row& row, wxWindow* parent, int top, RowContext& context) {
  TellChanges(Place(row, new wxTextCtrl(parent, wxID_ANY), top, kControlX, ListWidth(context.grid), context.grid),
              wxEVT_TEXT, row, context);
  AddPickButton(row, parent, top, context);
}

// Filling.

void FillChoice(Row& row, RowContext& context) {
  // The entry's index is the number stored, so the order of `spec.entries` is part of the file
  // format. A row without a field shows its first entry.
  auto* list = row.At<wxChoice>();
  for (const std::string_view key : row.spec.entries) list->Append(ToWx(context.session.Text("Preferences", key)));
  // A value the list does not offer (from a hand-edited file) shows as no
  // entry, so that it stands out; it is kept unless one is picked.
  const int64_t value = row.field ? Number(row, context.settings) : 0;
  list->SetSelection(value >= 0 && value < list->GetCount() ? static_cast<int>(value) : wxNOT_FOUND);
}

void FillLanguage(Row& row, RowContext&) {
  // There is one language to offer, so the stored setting is not looked at here, and StoreLanguage
  // writes a fixed code.
  row.At<wxChoice>()->Append("English");
  row.At<wxChoice>()->SetSelection(0);
}

void FillTheme(Row& row, RowContext& context) {
  // Sorting works on a copy, so the session's own order stays as it is. The entries show names but
  // are ordered by key, ignoring case.
  InstalledThemes themes = context.session.themes;
  std::ranges::sort(themes, [](const InstalledTheme& a, const InstalledTheme& b) {
    return ToLower(a.key) < ToLower(b.key);
  });
  auto* list = row.At<wxChoice>();
  for (const InstalledTheme& theme : themes) {
    // A theme without a name would show as a blank line, so it is skipped in the list and in
    // `row.values` alike.
    if (theme.name.empty() || row.values.size() == kMostEntries) continue;
    list->Append(ToWx(theme.name));
    row.values.push_back(theme.key);
  }
  // The "None" entry gets a value of its own, so list and values stay the same length and
  // SelectValue has something to select.
  if (row.values.empty()) {
    list->Append(ToWx(context.session.Text("Preferences", "None")));
    row.values.emplace_back();
  }
  SelectValue(row, *list, context.settings.uiTheme);
}

void FillFormatChoice(Row& row, RowContext& context) {
  // One function fills the input and the output list; the section of the row's field decides which
  // formats are offered.
  const bool output = row.field->section == "Output";
  const auto& formats = output ? context.session.edition.outputFormats : context.session.edition.inputFormats;
  auto* list = row.At<wxBitmapComboBox>();
  const wxBitmap icon = SetBitmap(context.session.images.iconsA, "New", kIconSide);
  for (size_t i = 0; i < formats.size() && i < kMostEntries; ++i) {
    list->Append(ToWx(ToUpper(formats[i])), icon);
    // The label is in capitals, while the value keeps the spelling of the format list, which is
    // what gets stored and compared.
    row.values.push_back(formats[i]);
  }
  SelectValue(row, *list, TextField(context.settings, row.field->member));
}

void FillBitDepth(Row& row, RowContext& context) {
  auto* list = row.At<wxChoice>();
  list->Append(ToWx(context.session.Text("Preferences", "Auto")));
  // Auto must stay first: SelectValue falls back to entry 0. With depths 8 and 16 the values are
  // "0", "8", "16", and a stored 24 matches none of them and lands on Auto.
  row.values.emplace_back("0");
  for (const int depth : BitDepths(context.session.registry, row.field->format)) {
    // Auto counts towards the cap, which leaves room for 127 depths.
    if (list->GetCount() == kMostEntries) break;
    list->Append(ToWx(std::to_string(depth)));
    row.values.push_back(std::to_string(depth));
  }
  // A depth the format does not offer shows, and is stored, as Auto.
  SelectValue(row, *list, std::to_string(Number(row, context.settings)));
}

void FillSwitch(Row& row, RowContext& context) { row.At<wxCheckBox>()->SetValue(Number(row, context.settings) != 0); }

void FillText(Row& row, RowContext& context) {
  // ChangeValue sends no text event, where SetValue would, so filling is not taken for an edit.
  row.At<wxTextCtrl>()->ChangeValue(ToWx(TextField(context.settings, row.field->member)));
}

void FillNumber(Row& row, RowContext& context) {
  row.At<wxTextCtrl>()->ChangeValue(std::to_string(Number(row, context.settings)));
  if (!row.spec.unit) return;
  const int64_t last = static_cast<int64_t>(row.At<wxChoice>(1)->GetCount()) - 1;
  // A unit index outside the list moves to the nearest entry: with three units a stored 7 shows as
  // entry 2, and 2 is what gets stored.
  row.At<wxChoice>(1)->SetSelection(
      static_cast<int>(std::clamp<int64_t>(FieldNumber(context.settings, *row.spec.unit), 0, last)));
}

void FillSlider(Row& row, RowContext& context) {
  const auto range = std::get<ValueRange>(row.field->values);
  const int low = static_cast<int>(range.min), high = static_cast<int>(range.max);
  const int offset = low < 0 ? -low : 0;
  // The ranges are set before the values, which would otherwise be held to the limits the controls
  // were created with. For -100 to 100 the track runs from 0 to 200, and a stored 250 shows as 100
  // in the box and 200 on the track.
  row.At<wxSlider>()->SetRange(low + offset, high + offset);
  row.At<wxSpinCtrl>(1)->SetRange(low, high);
  const int value = static_cast<int>(std::clamp<int64_t>(Number(row, context.settings), low, high));
  row.At<wxSlider>()->SetValue(value + offset);
  row.At<wxSpinCtrl>(1)->SetValue(value);
}

void FillGamma(Row& row, RowContext& context) {
  const auto range = std::get<ValueRange>(row.field->values);
  auto* spin = row.At<wxSpinCtrlDouble>(1);
  spin->SetDigits(2);
  spin->SetIncrement(0.01);
  spin->SetRange(range.min, range.max);
  const float gamma = context.settings.*std::get<float Settings::*>(row.field->member);
  // Going through whole hundredths removes the noise of the float: 2.2 is held as about
  // 2.20000005, becomes 220 and shows as 2.20. Track and box are then set from the same number.
  const int hundredths = static_cast<int>(std::lround(std::clamp<double>(gamma, range.min, range.max) * 100));
  row.At<wxSlider>()->SetRange(static_cast<int>(std::lround(range.min * 100)),
                               static_cast<int>(std::lround(range.max * 100)));
  row.At<wxSlider>()->SetValue(hundredths);
  spin->SetValue(hundredths / 100.0);
}

void FillColour(Row& row, RowContext& context) {
  const RgbColour colour = ParseHexColor(TextField(context.settings, row.field->member));
  row.At<wxBitmapButton>()->SetBitmapLabel(Swatch(colour, kSwatchSize));
  // The text, not the swatch, is what StoreColour reads, so whatever changes the colour has to
  // update both.
  row.At<wxTextCtrl>(1)->ChangeValue(ColourToText(colour));
}

void FillColourList(Row& row, RowContext& context) {
  auto* list = row.At<wxBitmapComboBox>();
  for (const std::string_view element : SplitList(TextField(context.settings, *row.spec.list))) {
    const RgbColour colour = ParseHexColor(element);
    list->Append(ToWx(ColourName(context.session.catalogue, element)), Swatch(colour, wxSize(kIconSide, kIconSide)));
    // Values are kept in the one spelling ColourToText gives, and the current colour is put
    // through the same conversion below, so two spellings of one colour still match.
    row.values.push_back(ColourToText(colour));
  }
  SelectValue(row, *list, ColourToText(ParseHexColor(TextField(context.settings, row.field->member))));
}

void FillFont(Row& row, RowContext& context) {
  Settings& settings = context.settings;
  // An empty font list is started with the current font. This writes to the settings while
  // filling, so that the list offers at least that font.
  if (settings.fonts.empty()) settings.fonts = settings.font;
  auto* list = row.At<wxChoice>();
  for (const std::string_view name : SplitList(settings.fonts)) list->Append(ToWx(name));
  // The first entry is the fallback, set before the stored font is looked up by name.
  if (list->GetCount() > 0) list->SetSelection(0);
  SelectIgnoringCase(list, settings.font);
}

void FillDate(Row& row, RowContext& context) {
  // The text stops at the minute, so seconds of the stored time do not show.
  row.At<wxTextCtrl>()->ChangeValue(WallClock(Number(row, context.settings)).Format(kDateFormat));
}

// Storing.

void StoreIndex(const Row& row, Settings& settings) { SetFieldNumber(settings, row.field->member, row.Value()); }

void StoreLanguage(const Row& row, Settings& settings) { TextField(settings, row.field->member) = "en"; }

void StoreSelectedValue(const Row& row, Settings& settings) {
  // With nothing selected, as in an empty list, the setting keeps its value.
  if (const std::string* value = SelectedValue(row)) TextField(settings, row.field->member) = *value;
}

void StoreBitDepth(const Row& row, Settings& settings) {
  // Covers both no selection, which is -1, and Auto at 0. With the values "0", "8", "16",
  // selection 2 stores 16.
  const int selected = row.Value();
  SetFieldNumber(settings, row.field->member,
                 selected <= 0 ? 0 : LeadingNumber(row.values[static_cast<size_t>(selected)]));
}

void StoreText(const Row& row, Settings& settings) {
  TextField(settings, row.field->member) = OneLine(row.At<wxTextCtrl>()->GetValue());
}

void StoreNumber(const Row& row, Settings& settings) {
  // An emptied field reads as 0.
  SetFieldNumber(settings, row.field->member, LeadingNumber(FromWx(row.At<wxTextCtrl>()->GetValue())));
  if (row.spec.unit) SetFieldNumber(settings, *row.spec.unit, row.At<wxChoice>(1)->GetSelection());
}

void StoreSlider(const Row& row, Settings& settings) {
  // Taken from the spin box, since the track's number is shifted when the range is signed.
  SetFieldNumber(settings, row.field->member, row.At<wxSpinCtrl>(1)->GetValue());
}

void StoreGamma(const Row& row, Settings& settings) {
  // Stored to two decimals, as the box shows it: 2.204 typed becomes 2.20.
  settings.*std::get<float Settings::*>(row.field->member) =
      static_cast<float>(std::lround(row.At<wxSpinCtrlDouble>(1)->GetValue() * 100) / 100.0);
}

void StoreColour(const Row& row, Settings& settings) {
  TextField(settings, row.field->member) = ColourToText(ParseHexColor(FromWx(row.At<wxTextCtrl>(1)->GetValue())));
}

void StoreFont(const Row& row, Settings& settings) {
  // Font rows have no `row.values`; the entry's label is itself the font name.
  if (row.Value() != wxNOT_FOUND) TextField(settings, row.field->member) = FromWx(row.At<wxChoice>()->GetStringSelection());
}

// A time left in its minute keeps its seconds; Accept refused a text that
// is no date.
void StoreDate(const Row& row, Settings& settings) {
  // A text that is no date yet gives nothing here and the setting stays, which matters because the
  // rows are also stored while they are being edited.
  const std::optional<int64_t> picked = ReadDate(row.At<wxTextCtrl>()->GetValue());
  const int64_t stored = FieldNumber(settings, row.field->member);
  // The subtraction takes the stored time down to its minute, below zero too: 125 goes to 120 and
  // -5 to -60. If the text still names that minute nothing is written, so 125 stays 125 and is not
  // cut to 120.
  if (picked && *picked != stored - (stored % 60 + 60) % 60) SetFieldNumber(settings, row.field->member, *picked);
}

using K = RowKind;

// Entries are found by kind, so their order is free, but each kind a row can have needs one. An
// entry that ends after the store function has a null `pick`.
constexpr RowBinding kBindings[] = {
    {K::Choice, CreateList, FillChoice, StoreIndex},
    {K::Language, CreateList, FillLanguage, StoreLanguage},
    {K::Theme, CreateList, FillTheme, StoreSelectedValue},
    {K::FormatChoice, CreateFormatList, FillFormatChoice, StoreSelectedValue},
    {K::BitDepth, CreateList, FillBitDepth, StoreBitDepth},
    {K::Switch, CreateSwitch, FillSwitch, StoreIndex},
    {K::Text, CreateText, FillText, StoreText},
    {K::Number, CreateNumber, FillNumber, StoreNumber},
    {K::Slider, CreateSlider, FillSlider, StoreSlider},
    {K::Gamma, CreateSlider, FillGamma, StoreGamma},
    {K::Colour, CreateColour, FillColour, StoreColour, PickColour},
    {K::ColourList, CreateColourList, FillColourList, StoreSelectedValue, PickListColour},
    {K::Font, CreateFont, FillFont, StoreFont, PickFont},
    {K::File, CreateFile, FillText, StoreText, PickImage},
    {K::Date, CreateText, FillDate, StoreDate},
};

}  // namespace

const RowBinding& BindingOf(RowKind kind) {
  // The result is dereferenced without a check for a missing kind, so a new RowKind needs its
  // table entry before a row uses it.
  return *std::ranges::find(kBindings, kind, &RowBinding::kind);
}

std::optional<int64_t> ReadDate(const wxString& text) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, length = 0;
  const std::string date = FromWx(text.Strip(wxString::both));
  // `%n` records how many characters were read and does not count towards the 5. Comparing it with
  // the size refuses trailing text: "2031/02/03 10:05x" reads 16 of 17 characters. Leading zeros
  // are not required.
  if (std::sscanf(date.c_str(), "%d/%d/%d %d:%d%n", &year, &month, &day, &hour, &minute, &length) != 5 ||
      length != static_cast<int>(date.size())) {
    return std::nullopt;
  }
  // The calendar's fields keep only their own ranges' bits.
  const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  // Checked on the plain integers, before the conversion below: a day of 259 could otherwise end
  // up as 3.
  if (!within(year, 1, 9999) || !within(month, 1, 12) || !within(day, 1, 31) || !within(hour, 0, 23) ||
      !within(minute, 0, 59)) {
    return std::nullopt;
  }
  using namespace std::chrono;
  // A 30th of February is no date; the field holds 32 bits (1901/12/13
  // 20:46 to 2038/01/19 03:14).
  const year_month_day calendar{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                std::chrono::day(static_cast<unsigned>(day))};
  if (!calendar.ok()) return std::nullopt;
  // The fields are counted as if they were UTC, which is the exact reverse of WallClock, so a time
  // shown and read back gives the same minute in any time zone.
  const int64_t seconds = (sys_days(calendar) + hours(hour) + minutes(minute)).time_since_epoch() / 1s;
  // 2038/01/19 03:14 gives 2147483640 and fits; one minute later gives 2147483700, above the limit
  // of 2147483647, and is refused.
  if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return seconds;
}

}  // namespace quillmark
