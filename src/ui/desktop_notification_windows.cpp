#include "ui/desktop_notification.h"

#include <wx/app.h>
#include <wx/msw/wrapwin.h>
#include <wx/notifmsg.h>
#include <wx/toplevel.h>

#include <memory>

#include "ui/wx_text.h"

namespace quillmark {

// The program's taskbar button flashes until the user comes back to it, and
// the system shows the text beside the taskbar (a toast on Windows 10 and
// later, a balloon before).
bool SendDesktopNotification(const std::string& title, const std::string& text) {
  wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
  if (top && top->GetHWND()) {
    FLASHWINFO flash{sizeof(FLASHWINFO), static_cast<HWND>(top->GetHWND()), FLASHW_TRAY | FLASHW_TIMERNOFG, 0, 0};
    FlashWindowEx(&flash);
  }
  // The system hides the message when its object goes: the last one is
  // kept until the next.
  static std::unique_ptr<wxNotificationMessage> shown;
  shown = std::make_unique<wxNotificationMessage>(ToWx(title), ToWx(text), top, wxICON_INFORMATION);
  return shown->Show(wxNotificationMessage::Timeout_Auto);
}

}  // namespace quillmark
