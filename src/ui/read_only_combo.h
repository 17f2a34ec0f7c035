#pragma once

#include <wx/bmpcbox.h>

#include <memory>
#include <vector>

namespace quillmark {

// A read-only drop-down with icons.
//
// GTK gives such a combo no text entry, yet the toolkit hands every key
// pressed in it to an entry's input method, which writes GTK critical
// warnings on standard error for each key: here the keys go on as for any
// other control.
//
// The toolkit shows an entry's picture at as many of GTK's units as it has
// pixels, so that on a screen scaled twice a 32-pixel picture comes out
// twice too large and a 16-pixel one stretched: a bitmap that knows its
// scale is shown here at its own pixels.
class ReadOnlyBitmapCombo : public wxBitmapComboBox {
 public:
  ReadOnlyBitmapCombo(wxWindow* parent, wxPoint place = wxDefaultPosition, wxSize size = wxDefaultSize);
  ~ReadOnlyBitmapCombo() override;

  void SetItemBitmap(unsigned int n, const wxBitmapBundle& bitmap) override;

#ifdef __WXGTK__
 protected:
  int GTKIMFilterKeypress(GdkEventKey* event) const override {
    return GetEntry() ? wxBitmapComboBox::GTKIMFilterKeypress(event) : 0;
  }
#endif
#ifdef __WXMSW__
 protected:
  bool MSWOnDraw(WXDRAWITEMSTRUCT* item) override;
#endif

 private:
  struct Surfaces;
  std::unique_ptr<Surfaces> surfaces_;  // the entries' pictures at the screen's pixels
};

}  // namespace quillmark
