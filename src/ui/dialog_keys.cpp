/*
 * Catches Escape in a hook that runs before the focused control gets the key; other keys are
 * skipped onwards.
 */
#include "ui/dialog_keys.h"

#include <wx/dialog.h>

namespace quillmark {

void CloseOnEscape(wxDialog& dialog) {
  dialog.SetEscapeId(wxID_NONE);
  dialog.Bind(wxEVT_CHAR_HOOK, [&dialog](wxKeyEvent& key) {
    if (key.GetKeyCode() == WXK_ESCAPE && dialog.IsModal()) {
      dialog.EndModal(wxID_CANCEL);
    } else {
      key.Skip();
    }
  });
}

}  // namespace quillmark
