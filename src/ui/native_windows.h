#pragma once

#include <wx/dialog.h>
#include <wx/iconbndl.h>

// What the toolkit leaves to the system's own windows: its file, folder and
// colour dialogs and its message boxes are in no list of the toolkit's
// windows, and take no icon from the program's windows.
namespace quillmark {

// Makes the dialog known while it is shown, so that a request to end the
// program can cancel it.
class NativeDialogShown {
 public:
  explicit NativeDialogShown(wxDialog& dialog);
  ~NativeDialogShown();
  NativeDialogShown(const NativeDialogShown&) = delete;
  NativeDialogShown& operator=(const NativeDialogShown&) = delete;

 private:
  wxDialog& dialog_;
};

// Ends every native dialog shown as Cancel would; false when none was.
bool CancelNativeDialogs();

// Gives every window of the program from now on the icon, at its sizes:
// the toolkit's windows and the system's dialogs alike.
void SetDefaultWindowIcon(const wxIconBundle& icons);

}  // namespace quillmark
