#include "ui/native_windows.h"

#include <algorithm>
#include <vector>

#ifdef __WXGTK__
#include <dlfcn.h>
#include <glib.h>
#endif

namespace quillmark {
namespace {

// Only the window thread shows dialogs.
std::vector<wxDialog*>& Shown() {
  static std::vector<wxDialog*> shown;
  return shown;
}

#ifdef __WXGTK__
// GTK's own calls, from the GTK the toolkit loaded: the toolkit offers
// neither, and its headers are no part of what the program is built with.
template <typename Call>
Call GtkCall(const char* name) {
  return reinterpret_cast<Call>(dlsym(RTLD_DEFAULT, name));
}
constexpr int kGtkResponseCancel = -6;
#endif

}  // namespace

NativeDialogShown::NativeDialogShown(wxDialog& dialog) : dialog_(dialog) { Shown().push_back(&dialog); }

NativeDialogShown::~NativeDialogShown() { std::erase(Shown(), &dialog_); }

bool CancelNativeDialogs() {
  const std::vector<wxDialog*> shown = Shown();
  for (wxDialog* dialog : shown) {
#ifdef __WXGTK__
    // Every one is a GTK dialog, and some run GTK's own loop, which only
    // its response ends; the toolkit ends the others' loops on it.
    static const auto respond = GtkCall<void (*)(void*, int)>("gtk_dialog_response");
    if (respond && dialog->GetHandle()) {
      respond(dialog->GetHandle(), kGtkResponseCancel);
      continue;
    }
#endif
    dialog->EndModal(wxID_CANCEL);
  }
  return !shown.empty();
}

void SetDefaultWindowIcon(const wxIconBundle& icons) {
#ifdef __WXGTK__
  static const auto setDefault = GtkCall<void (*)(GList*)>("gtk_window_set_default_icon_list");
  if (!setDefault) return;
  GList* pixbufs = nullptr;
  for (size_t i = 0; i < icons.GetIconCount(); ++i) {
    pixbufs = g_list_append(pixbufs, icons.GetIconByIndex(i).GetPixbuf());
  }
  setDefault(pixbufs);
  g_list_free(pixbufs);
#else
  // Elsewhere the program's file carries its icon.
  (void)icons;
#endif
}

}  // namespace quillmark
