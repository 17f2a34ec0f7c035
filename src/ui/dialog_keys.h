#pragma once

class wxDialog;

namespace quillmark {

// Escape ends the modal dialog with wxID_CANCEL, as its close box does. By
// default the toolkit leaves Escape to a Cancel button, or presses the OK
// button of a dialog that has none.
void CloseOnEscape(wxDialog& dialog);

}  // namespace quillmark
