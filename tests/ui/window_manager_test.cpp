// What the X window manager is told of the program's windows: their icons
// and what the preferences window lets it do.
#include <wx/dialog.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include "engine/settings/product.h"
#include "ui/bitmaps.h"
#include "ui/message_boxes.h"
#include "ui/native_windows.h"
#include "ui/preferences/preferences_window.h"
#include "ui/wx_text.h"
#include "main_window_fixture.h"
#include "window_support.h"

namespace quillmark {
namespace {

// Every window offers the window manager the program's icon at its sizes,
// the system's message boxes too, for desktops that do not match a window
// to the desktop entry.
TEST_F(MainWindowTest, EveryWindowCarriesTheProgramsIcon) {
  SetDefaultWindowIcon(ProgramIcons());
  const std::vector<int> sides{16, 24, 32, 48, 64};
  Open();
  EXPECT_EQ(test::WindowIconSides(ProductTitle()), sides);
  std::vector<int> boxSides;
  wxTimer look;
  look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    boxSides = test::WindowIconSides("A box of its own");
    CancelNativeDialogs();
  });
  look.StartOnce(300);
  ShowInfo("A box of its own", "text");
  EXPECT_EQ(boxSides, sides);
  std::vector<int> preferencesSides;
  test::WhenShown preferences("Preferences", [&](wxWindow& window) {
    preferencesSides = test::WindowIconSides(FromWx(dynamic_cast<wxTopLevelWindow&>(window).GetTitle()));
    dynamic_cast<wxDialog&>(window).EndModal(wxID_CANCEL);
  }, 100);
  test::Choose(*window_, Command::Preferences);
  EXPECT_EQ(preferencesSides, sides);
}

// The window tells window managers that it keeps its size and is moved
// and closed only: no resizing, no maximising, no minimising, and no such
// buttons.
TEST_F(MainWindowTest, PreferencesTellWindowManagersTheyOnlyMoveAndClose) {
  Open();
  PreferencesWindow window(*window_, session_, 0);
  window.Show();
  test::Pump(150);
  const test::WindowManagerHints hints = test::ReadWindowManagerHints("Preferences...");
  const double scale = window.GetContentScaleFactor();
  const wxSize size(static_cast<int>(window.GetClientSize().x * scale), static_cast<int>(window.GetClientSize().y * scale));
  EXPECT_EQ(hints.smallest, size);
  EXPECT_EQ(hints.largest, size);
  ASSERT_TRUE(hints.motif);
  constexpr unsigned long kMove = 4, kClose = 32;  // the functions of _MOTIF_WM_HINTS
  constexpr unsigned long kMinimizeButton = 32, kMaximizeButton = 64, kResizeHandles = 4;
  EXPECT_EQ(hints.functions, kMove | kClose);
  EXPECT_EQ(hints.decorations & (kMinimizeButton | kMaximizeButton | kResizeHandles), 0u);
}

}  // namespace
}  // namespace quillmark
