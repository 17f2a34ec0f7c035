#include "ui/main/window_mode.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>

#include "engine/settings/settings_file.h"
#include "platform/clock.h"
#include "platform/signals.h"
#include "platform/window_handover.h"
#include "ui/main/info_dialogs.h"
#include "ui/main/web_actions.h"
#include "ui/main/main_window.h"
#include "ui/main/output_folders.h"
#include "ui/main/screenshots.h"
#include "ui/bitmaps.h"
#include "ui/native_windows.h"

namespace quillmark {
namespace {

// The toolkit for the length of one command; not started without a
// display to show windows on.
class Toolkit {
 public:
  Toolkit() {
    // Without a display the toolkit's own complaint would follow ours.
    const wxLogNull quiet;
    PrepareToolkit();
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

// Requests to end the program, which come on the thread that watches for
// them: until the main window listens they are kept.
class EndRequests {
 public:
  void Request() {
    const std::lock_guard guard(lock_);
    requested_ = true;
    if (listener_) listener_();
  }
  void Listen(std::function<void()> listener) {
    const std::lock_guard guard(lock_);
    listener_ = std::move(listener);
    if (requested_ && listener_) listener_();
  }

 private:
  std::mutex lock_;
  bool requested_ = false;
  std::function<void()> listener_;
};

// The files a second start hands over go to the main window as if
// dropped; it is found on its own thread, where it may be gone.
void OpenInMainWindow(std::vector<std::string> paths) {
  wxTheApp->CallAfter([paths = std::move(paths)] {
    if (auto* main = dynamic_cast<MainWindow*>(wxTheApp->GetTopWindow())) main->OpenHandedFiles(paths);
  });
}

void RunMainWindow(WindowSession& session, EndRequests& ends, const WindowModeCall& call) {
  session.settingsPath = SettingsFilePath();
  const wxRect desktop = wxDisplay().GetClientArea();
  LoadSettings(session.settings, session.settingsPath, session.edition, DesktopSize{desktop.width, desktop.height});
  TrimLoadedLists(session.settings);
  session.LoadImages();
  MainWindow* window = MainWindow::Open(session);
  const HandoverListener handovers(call.lockName, OpenInMainWindow);
  if (!call.files.empty()) OpenInMainWindow(call.files);
  // The question comes once the window is on the screen.
  window->CallAfter([&session] { ScheduledUpdateCheck(session, LocalNowSeconds()); });
  // A stop request ends the work in progress after its files in progress,
  // then the window as Exit does; the main window is found on its own
  // thread, where it may be gone.
  ends.Listen([&session] {
    session.progress.Stop();
    wxTheApp->CallAfter([] {
      if (auto* main = dynamic_cast<MainWindow*>(wxTheApp->GetTopWindow())) main->EndOnRequest();
    });
  });
  wxTheApp->OnRun();
  ends.Listen({});
  if (session.settings.outFoldersHistory == FolderHistory::CleanOnExit) session.settings.recentOutFolders.clear();
  SaveSettings(session.settings, session.settingsPath, session.edition);
}

}  // namespace

void PrepareToolkit() {
#ifdef __WXGTK__
  setenv("GTK_OVERLAY_SCROLLING", "0", 0);
#endif
}

void RunWindowCommand(WindowModeCall& call) {
  std::optional<std::string> screenshotFolder;
  if (call.command == WindowCommand::Screenshots) {
    screenshotFolder = ScreenshotFolder(call.folder);
    if (!screenshotFolder) return;
  }
  // SIGINT, SIGTERM and SIGHUP end the main window cleanly. Watched before
  // the toolkit starts its threads, which inherit the blocked signals.
  EndRequests ends;
  std::optional<StopRequests> requests;
  if (call.command == WindowCommand::MainWindow) requests.emplace([&ends] { ends.Request(); });
  const Toolkit toolkit;
  if (!toolkit.Started()) {
    std::fputs("quillmark: the window needs a graphical session; quillmark --help lists the console options\n",
               stderr);
    return;
  }
  SetDefaultWindowIcon(ProgramIcons());
  WindowSession session(call.settings, call.job, call.edition);
  switch (call.command) {
    case WindowCommand::MainWindow:
      RunMainWindow(session, ends, call);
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
