#pragma once

#include <string>

// A notification on the desktop. On Linux it goes to the desktop's
// notification service on the session bus (the freedesktop protocol) and
// names the program's desktop entry and icon, so that the desktop shows it
// with the program's icon and groups it with the program's other
// notifications; on Windows the taskbar button flashes and the system shows
// the text beside the taskbar.
namespace quillmark {

// The desktop entry the package installs (quillmark.desktop), and the name
// of the program's icon in the icon theme.
inline constexpr const char* kDesktopEntry = "quillmark";

// Sends the notification without waiting for the service's answer; false
// where there is no session bus to send it on, or Windows shows nothing.
// The service keeps it for as long as it shows notifications.
bool SendDesktopNotification(const std::string& title, const std::string& text);

}  // namespace quillmark
