#pragma once

#include <wx/checkbox.h>
#include <wx/ctrlsub.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/settings/settings.h"
#include "ui/preferences/pages.h"

namespace quillmark {

// One row of a preferences page as built: its label and controls, and the
// setting it edits.
struct PreferenceRow {
  PreferenceRow(const RowSpec& rowSpec, const FieldDescriptor* rowField) : spec(rowSpec), field(rowField) {}

  const RowSpec& spec;
  const FieldDescriptor* field;  // null for a row that edits nothing
  wxStaticText* label = nullptr;
  std::vector<wxWindow*> controls;  // left to right
  std::vector<std::string> values;  // what each entry stands for: theme keys, formats, colour texts
  std::string filled;  // what the controls showed once filled: a row that still shows it is not stored

  template <typename Control>
  Control* At(size_t index = 0) const {
    return static_cast<Control*>(controls[index]);
  }
  bool Is(const FieldMember& member) const { return field && field->member == member; }
  // A switch's 0 or 1, a list's selected index.
  int Value() const {
    if (auto* check = dynamic_cast<wxCheckBox*>(controls.front())) return check->GetValue() ? 1 : 0;
    if (auto* list = dynamic_cast<wxItemContainer*>(controls.front())) return list->GetSelection();
    return 0;
  }
  void Enable(bool on) {
    label->Enable(on);
    for (wxWindow* control : controls) control->Enable(on);
  }
  void Show(bool on) {
    label->Show(on);
    for (wxWindow* control : controls) control->Show(on);
  }
  // What the controls show, as one text.
  std::string Shown() const {
    std::string shown;
    for (wxWindow* control : controls) {
      if (auto* check = dynamic_cast<wxCheckBox*>(control)) {
        shown += check->GetValue() ? "1" : "0";
      } else if (auto* spin = dynamic_cast<wxSpinCtrlDouble*>(control)) {
        shown += std::to_string(spin->GetValue());
      } else if (auto* spin = dynamic_cast<wxSpinCtrl*>(control)) {
        shown += std::to_string(spin->GetValue());
      } else if (auto* slider = dynamic_cast<wxSlider*>(control)) {
        shown += std::to_string(slider->GetValue());
      } else if (auto* list = dynamic_cast<wxItemContainer*>(control)) {
        shown += std::to_string(list->GetSelection()) + "/" + std::to_string(list->GetCount());
      } else if (auto* text = dynamic_cast<wxTextCtrl*>(control)) {
        shown += text->GetValue().utf8_string();
      }
      shown += '\n';
    }
    return shown;
  }
};

}  // namespace quillmark
