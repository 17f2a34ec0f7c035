#include "ui/main/main_window.h"

#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <wx/display.h>

#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <chrono>

#include "support/bmp_builder.h"
#include "support/temp_folder.h"
#include "engine/settings/product.h"
#include "ui/bitmaps.h"
#include "ui/main/file_list.h"
#include "ui/message_boxes.h"
#include "ui/native_windows.h"
#include "support/theme_archives.h"
#include "ui/wx_text.h"
#include "main_window_fixture.h"
#include "window_support.h"

namespace quillmark {
namespace {

std::string Text(const wxString& text) { return FromWx(text); }

TEST_F(MainWindowTest, ShowsMenusToolbarAndControlsWithTheirTexts) {
  MainWindow& window = Open();
  test::SaveScreenshot(window, "main_window");
  EXPECT_EQ(Text(window.GetTitle()), "Quillmark 2.9");
  // The same 510 by 330 is the lower limit in the size test below, so a fresh session opens at its
  // smallest.
  EXPECT_EQ(window.InnerSize(), wxSize(510, 330));

  const wxMenuBar* bar = window.GetMenuBar();
  ASSERT_EQ(bar->GetMenuCount(), 4u);
  const char* titles[] = {"File", "Edit", "Converter", "Help"};
  for (size_t i = 0; i < 4; ++i) {
    // GetMenuLabelText drops the mnemonic mark and GetMenuLabel keeps it, so the pair checks the
    // visible title and that its first letter is the Alt key.
    EXPECT_EQ(Text(bar->GetMenuLabelText(i)), titles[i]);
    EXPECT_EQ(Text(bar->GetMenuLabel(i)), std::string("&") + titles[i]);
  }
  struct Entry {
    Command command;
    const char* label;
  } entries[] = {{Command::New, "&New\tCtrl+N"},
                 {Command::SelectInputFiles, "&Add Input Files..."},
                 {Command::Exit, "E&xit\tAlt+X"},
                 {Command::Delete, "&Delete\tCtrl+Del"},
                 {Command::Convert, "&Convert\tF5"},
                 {Command::CustomConverter, "&Find a File Converter..."},
                 {Command::OutputOptions, "&Options..."},
                 {Command::Manual, "&User Manual...\tF1"},
                 {Command::About, "&About..."}};
  for (const Entry& entry : entries) {
    const wxMenuItem* item = bar->FindItem(WindowId(entry.command));
    ASSERT_TRUE(item) << entry.label;
    // The raw label holds the mnemonic and, after the tab, the shortcut, so one comparison covers
    // the text and both keys.
    EXPECT_EQ(Text(item->GetItemLabel()), entry.label);
    EXPECT_TRUE(item->GetBitmap().IsOk()) << entry.label;
  }
  EXPECT_EQ(window.ContextMenu()->GetMenuItemCount(), 4u);

  wxToolBar* toolbar = window.GetToolBar();
  EXPECT_EQ(toolbar->GetToolsCount(), 12u);
  EXPECT_EQ(toolbar->GetToolBitmapSize(), wxSize(32, 32));  // UI Size 2
  // Tooltips carry the menu's wording without the ampersand, which would show as a stray character
  // here.
  EXPECT_EQ(Text(toolbar->GetToolShortHelp(WindowId(Command::SelectInputFiles))), "Add Input Files...");
  EXPECT_EQ(Text(toolbar->GetToolShortHelp(WindowId(Command::VisitHomepage))), "Visit the Program's Homepage");
  EXPECT_EQ(Text(window.FolderButton()->GetToolTipText()), "Select Output Folder...");
  EXPECT_EQ(Text(window.FormatButton()->GetToolTipText()), "Options...");

  EXPECT_EQ(Text(window.GetStatusBar()->GetStatusText()), "Ready");
  wxListItem column;
  // GetColumn fills in just the parts named by the mask, so the mask has to be set before the
  // call.
  column.SetMask(wxLIST_MASK_TEXT);
  window.Files()->GetColumn(0, column);
  EXPECT_EQ(Text(column.GetText()), "Filename");
  EXPECT_EQ(window.FindFocus(), static_cast<wxWindow*>(window.Files()));
  // No recent folders yet: one empty entry.
  EXPECT_EQ(window.OutputFolders()->GetCount(), 1u);
  ASSERT_EQ(window.OutputFormats()->GetCount(), 1u);
  EXPECT_EQ(Text(window.OutputFormats()->GetString(0)), "JPG (JPEG File Format)");
  EXPECT_EQ(window.OutputFormats()->GetSelection(), 0);
}

// Tab goes from each drop-down to the small button beside it, and the
// button runs its command from the keyboard.
TEST_F(MainWindowTest, TabReachesTheButtonsBesideTheDropDowns) {
  MainWindow& window = Open();
  test::Pump();
  const struct {
    wxWindow* dropDown;
    wxWindow* button;
  } pairs[] = {{window.OutputFolders(), window.FolderButton()}, {window.OutputFormats(), window.FormatButton()}};
  // Keys in the read-only drop-downs leave nothing on standard error.
  const test::StandardErrorCapture errors;
  for (const auto& pair : pairs) {
    // The focus change is pumped through before Tab is sent; otherwise the key could still go to
    // the control focused before.
    pair.dropDown->SetFocus();
    test::Pump();
    test::PressKey(window, WXK_TAB);
    test::Pump();
    EXPECT_EQ(wxWindow::FindFocus(), pair.button);
  }
  EXPECT_EQ(errors.Text(), "");
  bool opened = false;
  // The watcher has to exist before the space is pressed, because the window opens, and is closed
  // by the callback, while the events below are processed.
  test::WhenShown preferences("Preferences", [&](wxWindow& shown) {
    opened = true;
    shown.Close();
  });
  // The loop above ended with the focus on the button beside the format drop-down, so that is the
  // button the space presses.
  test::PressKey(window, WXK_SPACE);
  test::Pump(300);
  EXPECT_TRUE(opened);
}

// With rows selected, a right-click below the last row shows the list's
// menu at the mouse, as one on a row does.
TEST_F(MainWindowTest, RightClickOnTheEmptyPartOfTheListShowsItsMenu) {
  MainWindow& window = Open();
  window.Rows().Append({"/pictures/a.bmp", "/pictures/b.bmp"});
  window.Files()->Sync();
  window.Files()->SelectAllRows();
  test::Pump();
  bool shown = false;
  window.Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
    shown = shown || event.GetMenu() == window.ContextMenu();
    event.Skip();
  });
  wxTimer closer;
  closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { wxUIActionSimulator().Char(WXK_ESCAPE); });
  closer.StartOnce(400);
  const wxRect list = window.Files()->GetScreenRect();
  wxUIActionSimulator mouse;
  mouse.MouseMove(list.GetLeft() + 40, list.GetBottom() - 10);
  test::Pump();
  mouse.MouseClick(wxMOUSE_BTN_RIGHT);
  test::Pump(800);
  EXPECT_TRUE(shown);
  EXPECT_EQ(window.Files()->SelectedRows().size(), 2u);
}

// Menus, the toolbar and the small buttons carry the theme's larger
// pictures too, so that a screen scaled 1.5 or 2 times shows them sharp.
TEST_F(MainWindowTest, IconsCarryTheThemesSharperSizes) {
  MainWindow& window = Open();
  // Compares the sizes first, then the red channel of each pixel that is not fully transparent,
  // since the colour under a transparent pixel has no meaning. The drawn picture has four bytes a
  // pixel, row by row: in one 32 wide, the pixel at x 3, y 2 starts at byte (2 * 32 + 3) * 4 = 268
  // and its alpha is byte 271.
  const auto same = [](const wxBitmap& shown, const Picture& drawn) {
    const wxImage image = shown.ConvertToImage();
    if (image.GetWidth() != drawn.width || image.GetHeight() != drawn.height) return false;
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x) {
        const size_t at = (static_cast<size_t>(y) * drawn.width + x) * 4;
        if (drawn.rgba[at + 3] > 0 && image.GetRed(x, y) != drawn.rgba[at]) return false;
      }
    }
    return true;
  };
  const ImageSets& images = session_.images;
  const wxBitmapBundle menu = window.GetMenuBar()->FindItem(WindowId(Command::New))->GetBitmapBundle();
  // The bundle is asked for 32 and 24 pixels, which is 2 and 1.5 times a 16 pixel menu icon; a
  // bundle without these pictures would return a stretched one and fail the comparison.
  EXPECT_TRUE(same(menu.GetBitmap(wxSize(32, 32)), images.sharperIcons.at(32).at("New")));
  EXPECT_TRUE(same(menu.GetBitmap(wxSize(24, 24)), images.sharperIcons.at(24).at("New")));
  EXPECT_TRUE(same(window.FolderButton()->GetBitmapLabel(), images.iconsA.at("OutFolder")));
  const wxBitmapBundle tool = window.GetToolBar()->FindById(WindowId(Command::Convert))->GetNormalBitmapBundle();
  EXPECT_TRUE(same(tool.GetBitmap(wxSize(64, 64)), images.sharperIcons.at(64).at("Convert")));  // UI Size 2: 32
}

TEST_F(MainWindowTest, LayoutKeepsTheRightColumnAtEverySize) {
  settings_.uiSize = IconSize::Small;
  MainWindow& window = Open();
  test::SaveScreenshot(window, "main_window_small_icons");
  // The first size is below the limit and has to be raised to it, the second is well above it.
  for (const wxSize asked : {wxSize(200, 100), wxSize(900, 700)}) {
    window.SetInnerSize(asked);
    test::Pump();
    const wxSize inner = window.InnerSize();
    EXPECT_GE(inner.x, 510);
    EXPECT_GE(inner.y, 330);
    // Positions are checked against the width the window really has, not the one asked for. At 510
    // the drop-downs are 380 wide and the Convert button starts at 400.
    const int width = window.GetClientSize().x;
    EXPECT_EQ(window.ConvertButton()->GetPosition().x, width - 110);
    EXPECT_EQ(window.OutputFolders()->GetSize().x, width - 130);
    EXPECT_EQ(window.OutputFormats()->GetSize().x, width - 130);
    EXPECT_EQ(window.Files()->GetSize().x, width - 130);
    const wxRect list = window.Files()->GetRect();
    EXPECT_LT(list.GetBottom(), window.OutputFolders()->GetPosition().y);
    EXPECT_FALSE(window.ConvertButton()->GetRect().Intersects(window.FolderButton()->GetRect()));
  }
  // Asking for the limit after the window was large shows that it shrinks again and that the limit
  // has not grown with it.
  window.SetInnerSize({510, 330});
  test::Pump();
  EXPECT_EQ(window.InnerSize(), wxSize(510, 330));
}

TEST_F(MainWindowTest, RecentFoldersFillTheDropDownAndChoicesReachTheJob) {
  settings_.recentOutFolders = "/first\t/second\t/third";
  settings_.outFoldersNumber = 2;
  MainWindow& window = Open();
  wxBitmapComboBox* folders = window.OutputFolders();
  ASSERT_EQ(folders->GetCount(), 2u);
  EXPECT_TRUE(folders->GetItemBitmap(1).IsOk());
  EXPECT_EQ(folders->GetValue(), "");  // a new job shows no folder

  folders->SetSelection(1);
  wxCommandEvent chosen(wxEVT_COMBOBOX, folders->GetId());
  chosen.SetEventObject(folders);
  folders->GetEventHandler()->ProcessEvent(chosen);
  EXPECT_EQ(session_.outputFolder, "/second");

  settings_.outputFormat = "";
  wxCommandEvent format(wxEVT_COMBOBOX, window.OutputFormats()->GetId());
  format.SetEventObject(window.OutputFormats());
  window.OutputFormats()->GetEventHandler()->ProcessEvent(format);
  EXPECT_EQ(settings_.outputFormat, "jpg");

  test::Choose(window, Command::New);
  EXPECT_EQ(session_.outputFolder, "");
  EXPECT_EQ(folders->GetValue(), "");
}

TEST_F(MainWindowTest, AppliesANewIconSizeAndANewTheme) {
  MainWindow& window = Open();
  settings_.uiSize = IconSize::Huge;
  window.ApplySettingsToMainWindow(0, UiReloadRequest::IconSize);
  // The window takes its new size once the toolkit has measured the bars,
  // later on a busy machine.
  for (int waited = 0; window.InnerSize() != window.SmallestInnerSize() && waited < 3000; waited += 50) {
    // After about three seconds, 60 rounds of 50 milliseconds, the wait ends and the comparison
    // below reports the failure.
    test::Pump(50);
  }
  EXPECT_EQ(window.GetToolBar()->GetToolBitmapSize(), wxSize(64, 64));
  // The window grows as far as the large toolbar and taller rows need.
  EXPECT_EQ(window.InnerSize(), window.SmallestInnerSize());
  // A toolbar narrower than its best size would cut off its last tools.
  EXPECT_GE(window.GetToolBar()->GetSize().x, window.GetToolBar()->GetBestSize().x);
  EXPECT_FALSE(window.ConvertButton()->GetRect().Intersects(window.FolderButton()->GetRect()));
  test::SaveScreenshot(window, "main_window_huge_icons");

  const test::TempFolder themes;
  // The two sections name pictures differently: New gives the stem new, found as new_16.png, while
  // Convert gives the whole file name. Both pictures are plain red, so one pixel is enough to
  // recognise them.
  themes.Write("gfx/red.zip", test::ZipArchive({{"theme.cfg", "[Icons]\r\nNew = new\r\n[Buttons]\r\nConvert = c.png\r\n"},
                                                {"new_16.png", test::FilledPng(16, 16, 0xFF0000FF)},
                                                {"c.png", test::FilledPng(64, 64, 0xFF0000FF)}}));
  session_.themeFolder = themes / "gfx/";
  // The list of themes is rebuilt from the new folder before the setting names one; red is the
  // archive's name without its ending.
  session_.themes = ScanThemes(session_.themeFolder);
  settings_.uiTheme = "red";
  window.ApplySettingsToMainWindow(0, UiReloadRequest::Theme);
  test::Pump();
  const wxImage newIcon = window.GetMenuBar()->FindItem(WindowId(Command::New))->GetBitmap().ConvertToImage();
  EXPECT_EQ(newIcon.GetRed(8, 8), 255);
  // White has full red as well, so green must be 0 to prove the picture is the red one.
  EXPECT_EQ(newIcon.GetGreen(8, 8), 0);
  EXPECT_EQ(window.ConvertButton()->GetBitmapLabel().ConvertToImage().GetRed(32, 32), 255);
}

TEST_F(MainWindowTest, ExitRecordsTheWindowPlaceAndSize) {
  MainWindow& window = Open();
  window.SetInnerSize({640, 420});
  window.Move(70, 80);
  test::Pump();
  test::Choose(window, Command::Exit);
  test::Pump();
  EXPECT_EQ(window_, nullptr);
  EXPECT_EQ(settings_.width, 640);
  EXPECT_EQ(settings_.height, 420);
  EXPECT_EQ(settings_.x, 70);
  EXPECT_EQ(settings_.y, 80);
  EXPECT_EQ(settings_.isMaximized, 0);
}

// A place or size from a hand-edited settings file that would put the
// window off the screen, or beyond its size, is brought onto the screen,
// and saved so at Exit.
TEST_F(MainWindowTest, AWindowPlacedOffTheScreenComesBackOntoIt) {
  const struct {
    int x, y, width, height;
  } cases[] = {{50000, -50000, 640, 420}, {-3000, 100, 640, 420}, {40, 30, 2147483647, 2147483647}};
  for (const auto& c : cases) {
    settings_.x = c.x;
    settings_.y = c.y;
    settings_.width = c.width;
    settings_.height = c.height;
    MainWindow& window = Open();
    test::Pump();
    const wxRect screen = wxDisplay(0u).GetClientArea();
    EXPECT_TRUE(screen.Contains(window.GetRect())) << c.x << " " << c.width << ": " << window.GetRect().x << ","
                                                   << window.GetRect().y << " " << window.GetRect().width;
    EXPECT_TRUE(screen.Contains(window.ConvertButton()->GetScreenRect())) << c.x;
    test::Choose(window, Command::Exit);
    test::Pump();
    EXPECT_TRUE(screen.Contains(wxPoint(settings_.x, settings_.y))) << c.x;
    EXPECT_LE(settings_.width, screen.width);
  }
}

// How far the best placed copy of the picture, laid over the colour, is from
// the screen's pixels in the area: the mean of the channels' differences.
double Farthest(const wxImage& screen, const wxImage& picture, const wxColour& under) {
  double best = 255;
  for (int top = 0; top + picture.GetHeight() <= screen.GetHeight(); ++top) {
    for (int left = 0; left + picture.GetWidth() <= screen.GetWidth(); ++left) {
      double sum = 0;
      for (int y = 0; y < picture.GetHeight(); ++y) {
        for (int x = 0; x < picture.GetWidth(); ++x) {
          const double alpha = picture.HasAlpha() ? picture.GetAlpha(x, y) / 255.0 : 1.0;
          const auto over = [&](unsigned char fore, unsigned char back) { return fore * alpha + back * (1 - alpha); };
          sum += std::abs(over(picture.GetRed(x, y), under.Red()) - screen.GetRed(left + x, top + y)) +
                 std::abs(over(picture.GetGreen(x, y), under.Green()) - screen.GetGreen(left + x, top + y)) +
                 std::abs(over(picture.GetBlue(x, y), under.Blue()) - screen.GetBlue(left + x, top + y));
        }
      }
      best = std::min(best, sum / (3.0 * picture.GetWidth() * picture.GetHeight()));
    }
  }
  return best;
}

// The drop-down's icon is the theme's picture at the screen's own pixels,
// sharp, however the screen is scaled (the tests run at 1 and at 2): on a
// screen scaled twice it was a 16-pixel picture stretched to twice the
// size it should have.
TEST_F(MainWindowTest, DropDownIconsShowTheThemesOwnPixelsAtEveryScale) {
  MainWindow& window = Open();
  test::Pump(300);
  wxBitmapComboBox& formats = *window.OutputFormats();
  const double scale = window.GetContentScaleFactor();
  const wxImage screen = test::CaptureWindow(formats);
  const int side = static_cast<int>(16 * scale);
  const wxImage picture = ScaledIcon(session_.images, session_.images.iconsA, "New", 16, scale).ConvertToImage();
  ASSERT_EQ(picture.GetWidth(), side);
  // Where the drop-down shows its background, right of the icon and its text.
  const wxImage left = screen.GetSubImage(wxRect(0, 0, std::min(screen.GetWidth(), 4 * side), screen.GetHeight()));
  const wxColour under(screen.GetRed(screen.GetWidth() / 2, 3 * static_cast<int>(scale)),
                       screen.GetGreen(screen.GetWidth() / 2, 3 * static_cast<int>(scale)),
                       screen.GetBlue(screen.GetWidth() / 2, 3 * static_cast<int>(scale)));
  // About 2 where it is the picture itself (the background is sampled, the
  // rim antialiased), 13 for the stretched one.
  EXPECT_LT(Farthest(left, picture, under), 5.0) << "scale " << scale;
}

// The system's file dialog opens over the main window, not at the
// screen's corner; each kind of file's dialog opens where that kind was
// chosen last, in this session or one before.
TEST_F(MainWindowTest, FileDialogsOpenOverTheWindowWhereTheirKindWasChosenLast) {
  settings_.x = 600, settings_.y = 500;
  MainWindow& window = Open();
  wxRect dialog;
  wxTimer look;
  look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    dialog = test::SystemWindowPlace("Import Input Files From A List");
    CancelNativeDialogs();
  });
  look.StartOnce(1500);
  test::Choose(window, Command::ImportInputFiles);
  ASSERT_FALSE(dialog.IsEmpty());
  // Centred on the window as far as the screen lets it be.
  const wxRect screen = wxDisplay(&window).GetClientArea();
  const wxRect owner = window.GetScreenRect();
  const int x = std::clamp(owner.x + owner.width / 2 - dialog.width / 2, screen.x, screen.GetRight() - dialog.width);
  const int y = std::clamp(owner.y + owner.height / 2 - dialog.height / 2, screen.y, screen.GetBottom() - dialog.height);
  EXPECT_NEAR(dialog.x, x, 30) << dialog.width;
  EXPECT_NEAR(dialog.y, y, 30) << dialog.height;

  const test::TempFolder files;
  files.Write("lists/a.txt", files / "pictures/p.bmp");
  files.Write("pictures/p.bmp", test::RandomBmp(4, 4, 1));
  AnswerPathDialogs({{files / "lists/a.txt"}, {}, {files / "pictures/p.bmp"}, {}});
  test::Choose(window, Command::ImportInputFiles);
  test::Pump(300);
  test::Choose(window, Command::ImportInputFiles);
  EXPECT_EQ(asked_.back().folder, files / "lists/");
  window.AddFilesFromDialog();
  window.AddFilesFromDialog();
  EXPECT_EQ(asked_.back().folder, files / "pictures/");
  // Kept with the settings for the next session.
  EXPECT_EQ(settings_.listFilesFolder, files / "lists/");
  EXPECT_EQ(settings_.inputFilesFolder, files / "pictures/");
}

// A request to end the program (a stop signal) while a modal window is
// open ends that window as Cancel, then the program as Exit does, within a
// second, whatever the window is: the system's file and folder dialogs, a
// message box, the preferences, a box of our own. The request comes once
// the window has been up for a while; the command returns only when the
// window has ended.
TEST_F(MainWindowTest, AnEndRequestEndsWhateverModalWindowIsOpen) {
  const Command commands[] = {Command::ImportInputFiles, Command::SelectOutputFolder, Command::Convert,
                              Command::Preferences, Command::About};
  for (const Command command : commands) {
    MainWindow& window = Open();
    bool requested = false;
    wxTimer request;
    request.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
      requested = true;
      window.EndOnRequest();
    });
    request.StartOnce(500);
    test::Choose(window, command);
    const auto ended = std::chrono::steady_clock::now();
    EXPECT_TRUE(requested) << "the command's window was open until the request";
    for (int wait = 0; wait < 100 && window_; ++wait) {
      wxTheApp->ProcessIdle();
      test::Pump(10);
    }
    EXPECT_EQ(window_, nullptr) << static_cast<int>(command);
    EXPECT_LT(std::chrono::steady_clock::now() - ended, std::chrono::seconds(1)) << static_cast<int>(command);
  }
}

}  // namespace
}  // namespace quillmark
