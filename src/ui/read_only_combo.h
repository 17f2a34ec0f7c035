#pragma once

#include <wx/bmpcbox.h>

namespace quillmark {

// A read-only drop-down with icons. GTK gives such a combo no text entry,
// yet the toolkit hands every key pressed in it to an entry's input method,
// which writes GTK critical warnings on standard error for each key: here
// the keys go on as for any other control.
class ReadOnlyBitmapCombo : public wxBitmapComboBox {
 public:
  ReadOnlyBitmapCombo(wxWindow* parent, wxPoint place = wxDefaultPosition, wxSize size = wxDefaultSize)
      : wxBitmapComboBox(parent, wxID_ANY, wxEmptyString, place, size, 0, nullptr, wxCB_READONLY) {}

#ifdef __WXGTK__
 protected:
  int GTKIMFilterKeypress(GdkEventKey* event) const override {
    return GetEntry() ? wxBitmapComboBox::GTKIMFilterKeypress(event) : 0;
  }
#endif
};

}  // namespace quillmark
