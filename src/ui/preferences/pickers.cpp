/*
 * Opens the dialog behind a row's button at what the row now shows, and writes the choice back
 * into the row's controls. A cancelled dialog changes nothing. Only the lists of known colours and
 * fonts are written straight into the settings; the choice itself waits in the controls until the
 * window stores its rows. ChangeValue and SetSelection raise no change event, so these functions
 * set off no handler of the controls they fill.
 */
#include "ui/preferences/pickers.h"

#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/choice.h>
#include <wx/fontdlg.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/path_text.h"
#include "platform/drawing.h"
#include "platform/text.h"
#include "ui/preferences/colours.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

using Row = PreferenceRow;

// Opacity is dropped: only the three colour channels are carried over.
RgbColour FromWxColour(const wxColour& colour) {
  return {static_cast<uint8_t>(colour.Red()), static_cast<uint8_t>(colour.Green()),
          static_cast<uint8_t>(colour.Blue())};
}

wxColour ToWxColour(RgbColour colour) { return wxColour(colour.red, colour.green, colour.blue); }

}  // namespace

// Without a match the present selection stays.
void SelectIgnoringCase(wxChoice* list, const std::string& text) {
  for (unsigned i = 0; i < list->GetCount(); ++i) {
    if (EqualsIgnoreCase(FromWx(list->GetString(i)), text)) {
      list->SetSelection(static_cast<int>(i));
      return;
    }
  }
}

// Expects the swatch button as the row's first control and the hexadecimal text as its second; At
// casts without checking.
void PickColour(Row& row, RowContext& context) {
  const RgbColour current = ParseHexColor(FromWx(row.At<wxTextCtrl>(1)->GetValue()));
  const std::optional<wxColour> picked = context.session.chooseColour(&context.window, ToWxColour(current));
  if (!picked) return;
  const RgbColour chosen = FromWxColour(*picked);
  // The same colour again leaves the text in the user's own spelling, so the row does not count as
  // edited.
  if (chosen == current) return;
  row.At<wxBitmapButton>()->SetBitmapLabel(Swatch(chosen, kSwatchSize));
  row.At<wxTextCtrl>(1)->ChangeValue(ColourToText(chosen));
}

void PickListColour(Row& row, RowContext& context) {
  const int selected = row.Value();
  // With nothing selected the index is -1 and must not reach row.values; the dialog then opens at
  // the default colour.
  const RgbColour current =
      selected == wxNOT_FOUND ? RgbColour{} : ParseHexColor(row.values[static_cast<size_t>(selected)]);
  const std::optional<wxColour> picked = context.session.chooseColour(&context.window, ToWxColour(current));
  if (!picked) return;
  const std::string chosen = ColourToText(FromWxColour(*picked));
  // The row's spec must name a list setting, and one held as a string: std::get throws for any
  // other member type.
  std::string& list = context.settings.*std::get<std::string Settings::*>(*row.spec.list);
  const bool known = std::ranges::any_of(SplitList(list), [&](std::string_view element) {
    return ParseHexColor(element) == ParseHexColor(chosen);
  });
  if (!known) {
    // The entry and its text are added together, because an entry's index in the drop-down is also
    // its index in row.values.
    row.At<wxBitmapComboBox>()->Append(ToWx(ColourName(context.session.catalogue, chosen)),
                                       Swatch(ParseHexColor(chosen), wxSize(kIconSide, kIconSide)));
    row.values.push_back(chosen);
    list += "," + chosen;
  }
  row.At<wxBitmapComboBox>()->SetSelection(
      static_cast<int>(std::ranges::find(row.values, chosen) - row.values.begin()));
}

// Works on three rows at once: the font row whose button was pressed, and the size and style rows,
// which must exist, found through their settings.
void PickFont(Row& row, RowContext& context) {
  auto* list = row.At<wxChoice>();
  Row* size = context.findRow(&Settings::fontSize);
  Row* style = context.findRow(&Settings::fontStyle);
  const int64_t points = ReadInteger(FromWx(size->At<wxTextCtrl>()->GetValue()), " ", false);
  // The dialog lists installed families only: an alias opens at the family
  // it stands for.
  const std::string selected = FromWx(list->GetStringSelection());
  const std::string installed = InstalledFace(selected);
  wxFontData data;
  // Hides the dialog's colour, underline and strikeout controls, whose values would not be read
  // here.
  data.EnableEffects(false);
  data.SetInitialFont(wxFontInfo(static_cast<double>(std::max<int64_t>(1, points)))
                          .FaceName(ToWx(installed.empty() ? selected : installed)));
  wxFontDialog dialog(&context.window, data);
  if (dialog.ShowModal() != wxID_OK) return;
  const wxFont chosen = dialog.GetFontData().GetChosenFont();
  std::string face = FromWx(chosen.GetFaceName());
  // The font list is comma-separated, so a comma inside a name would split it into two entries.
  std::erase(face, ',');
  Settings& settings = context.settings;
  const std::vector<std::string_view> fonts = SplitList(settings.fonts);
  if (!face.empty() && std::ranges::find(fonts, face) == fonts.end()) {
    list->Append(ToWx(face));
    settings.fonts += "," + face;
  }
  SelectIgnoringCase(list, face);
  // Whole points: the tenths are dropped, not rounded.
  size->At<wxTextCtrl>()->ChangeValue(std::to_string(static_cast<int>(chosen.GetFractionalPointSize())));
  // Regular, Bold, Italic and Bold Italic stand for the flags 0, 256, 512 and 768.
  const int flags = (chosen.GetWeight() == wxFONTWEIGHT_BOLD ? 256 : 0) +
                    (chosen.GetStyle() == wxFONTSTYLE_ITALIC ? 512 : 0);
  // Bold Italic gives 256 + 512 = 768, and 768 / 256 = 3, the fourth entry.
  style->At<wxChoice>()->SetSelection(flags / 256);
}

void PickImage(Row& row, RowContext& context) {
  WindowSession& session = context.session;
  auto* field = row.At<wxTextCtrl>();
  const std::string current(Trim(FromWx(field->GetValue())));
  const std::string pictures = "*.jpg;*.jpeg;*.jpe;*.jif;*.png;*.bmp;*.rle;*.dib";
  // Pairs of title and patterns. A further picture type needs its patterns in the combined first
  // entry as well as a pair of its own.
  const std::string filter = session.Text("Dialog", "All Supported Files") + "|" + pictures +
                             "|JPEG File|*.jpg;*.jpeg;*.jpe;*.jif|Portable Network Graphics|*.png|"
                             "Windows or OS/2 Bitmap|*.bmp;*.rle;*.dib|" +
                             session.Text("Dialog", "All Files") + " (*.*)|*.*";
  // The length of the folder part is also where the proposed file name starts, so it has to be a
  // leading piece of the path.
  const std::string folder(FolderPart(current));
  const std::vector<std::string> chosen = session.choosePaths(
      &context.window, {PathDialogKind::OpenFile, session.Text("Dialog", "Select Watermark Image"), folder,
                        current.substr(folder.size()), filter});
  if (!chosen.empty()) field->ChangeValue(ToWx(chosen.front()));
}

}  // namespace quillmark
