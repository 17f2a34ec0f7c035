// The window tests' main: the toolkit starts once on the test display, and
// the tests keep their settings and lock files in folders of their own and
// send nothing to the tester's desktop session (on Windows they run in a
// Wine prefix of the build's own).
#include <wx/app.h>
#include <wx/init.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/temp_folder.h"
#include "ui/main/window_mode.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
#ifndef _WIN32
  const quillmark::test::TempFolder home;
  setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  // The file dialogs keep their own settings (size, last folder) in memory,
  // not in the tester's.
  setenv("GSETTINGS_BACKEND", "memory", 1);
#endif
  quillmark::PrepareToolkit();
  wxApp::SetInstance(new wxApp());
  if (!wxEntryStart(argc, argv)) {
    std::fputs("the window tests need a display (run them under xvfb-run)\n", stderr);
    return 1;
  }
  const int result = RUN_ALL_TESTS();
  wxEntryCleanup();
  return result;
}
