#include "ui/main/window_mode.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

#include "engine/settings_file.h"
#include "platform/clock.h"
#include "ui/main/info_dialogs.h"
#include "ui/main/web_actions.h"
#include "ui/main/main_window.h"
#include "ui/main/screenshots.h"

namespace quillmark {
namespace {

// The toolkit for the length of one command; not started without a
// display to show windows on.
class Toolkit {
 public:
  Toolkit() {
    // Without a display the toolkit's own complaint would follow ours.
    const wxLogNull quiet;
    wxApp::SetInstance(new wxApp());
    int argc = 1;
    char name[] = "quillmark";
    char* argv[] = {name, nullptr};
    started_ = wxEntryStart(argc, argv);
    if (started_) wxTheApp->SetAppName("quillmark");
  }
  ~Toolkit() {
    if (started_) wxEntryCleanup();
  }
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  bool Started() const { return started_; }

 private:
  bool started_ = false;
};

void RunMainWindow(WindowSession& session) {
  session.settingsPath = SettingsFilePath();
  const wxRect desktop = wxDisplay().GetClientArea();
  LoadSettings(session.settings, session.settingsPath, session.edition, DesktopSize{desktop.width, desktop.height});
  session.LoadImages();
  MainWindow* window = MainWindow::Open(session);
  // The question comes once the window is on the screen.
  window->CallAfter([&session] { ScheduledUpdateCheck(session, LocalNowSeconds()); });
  wxTheApp->OnRun();
  if (session.settings.outFoldersHistory == FolderHistory::CleanOnExit) session.settings.recentOutFolders.clear();
  SaveSettings(session.settings, session.settingsPath, session.edition);
}

}  // namespace

void RunWindowCommand(WindowModeCall& call) {
  std::optional<std::string> screenshotFolder;
  if (call.command == WindowCommand::Screenshots) {
    screenshotFolder = ScreenshotFolder(call.folder);
    if (!screenshotFolder) return;
  }
  const Toolkit toolkit;
  if (!toolkit.Started()) {
    std::fputs("quillmark: the window needs a graphical session; quillmark --help lists the console options\n",
               stderr);
    return;
  }
  WindowSession session(call.settings, call.job, call.edition);
  switch (call.command) {
    case WindowCommand::MainWindow:
      RunMainWindow(session);
      break;
    case WindowCommand::Screenshots:
      MakeScreenshots(session, *screenshotFolder);
      break;
    case WindowCommand::Uninstall:
      ShowUninstallWindow(session);
      break;
  }
}

}  // namespace quillmark
