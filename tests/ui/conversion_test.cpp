// The window tests of a conversion: its checks, its progress window, its
// stop and what it tells the desktop.
#include <wx/dcscreen.h>
#include <wx/settings.h>

#include "conversion_fixture.h"

namespace quillmark {
namespace {

TEST_F(ConversionTest, ChecksStopTheStartWithTheirMessages) {
  MainWindow& window = Open();
  const std::string missing = files_ / "gone.png";
  const struct {
    std::function<void()> arrange;
    std::string message, status;
  } cases[] = {
      {[] {}, "No input file(s) found. Please, add valid file(s) and try again!", "Conversion stopped"},
      {[&] {
         ListPictures({"a.bmp"});
         window.OutputFolders()->SetSelection(wxNOT_FOUND);
       },
       "The output folder's field is empty. Please, select existed output folder and try again!",
       "Conversion stopped"},
      // A missing folder is made: only a file in its place stops the start.
      {[&] {
         settings_.recentOutFolders = "  " + (files_ / "a.bmp") + "  ";
         session_.outputFolder = settings_.recentOutFolders;
         window.RefreshOutputFolders();
       },
       "The following output folder is invalid or doesn't exist:\r\n" + (files_ / "a.bmp/") +
           "\r\n\r\nPlease, correct the output path and try again!",
       "Conversion stopped"},
      {[&] {
         settings_.recentOutFolders = files_.Path();
         session_.outputFolder = files_.Path();
         window.RefreshOutputFolders();
         settings_.doImageResize = 1;
         settings_.imageWidth = 0;
         settings_.imageHeight = 10;
       },
       "Invalid resize width value!", "Conversion stopped"},
      {[&] { std::swap(settings_.imageWidth, settings_.imageHeight); }, "Invalid resize height value!",
       "Conversion stopped"},
      {[&] {
         settings_.doImageResize = 0;
         settings_.doWatermark = WatermarkKind::Text;
         settings_.font = "No Such Font Anywhere";
       },
       "Unable to load selected font for a watermark: No Such Font Anywhere", "Preparing..."},
      {[&] {
         settings_.doWatermark = WatermarkKind::Image;
         settings_.image = "";
       },
       "Selected watermark image is invalid/empty!", "Preparing..."},
      {[&] { settings_.image = missing; }, "Unable to load selected file as a watermark image: " + missing,
       "Preparing..."},
  };
  for (const auto& c : cases) {
    c.arrange();
    Shown shown;
    wxTEST_DIALOG(test::Choose(window, Command::Convert), AnswerBox(wxID_OK, shown));
    EXPECT_EQ(shown.text, c.message);
    EXPECT_EQ(shown.title, "Warning");
    EXPECT_EQ(Status(), c.status) << c.message;
  }
  // The folder was trimmed and given its "/" as it was checked.
  EXPECT_EQ(session_.outputFolder, files_.Path() + "/");
  EXPECT_EQ(Outputs(), 0u);
}

// An output folder that does not exist yet is made with its parents, and
// the status bar says so after the conversion's own line.
TEST_F(ConversionTest, AMissingOutputFolderIsMadeAndSaidInTheStatusBar) {
  MainWindow& window = Open();
  ListPictures({"a.bmp"});
  const std::string folder = files_ / "new/out";
  settings_.recentOutFolders = session_.outputFolder = folder;
  window.RefreshOutputFolders();
  test::WhenShown ended("Conversion complete", [&](wxWindow& progress) {
    Seen seen;
    ReadAndConfirm(progress, seen);
  });
  test::Choose(window, Command::Convert);
  ASSERT_TRUE(ended.Happened());
  EXPECT_TRUE(std::filesystem::exists(folder + "/a.jpg"));
  EXPECT_EQ(Status(), "Conversion complete. Created the output folder: " + folder + "/");
}

TEST_F(ConversionTest, ConvertsBehindTheProgressWindowAndMarksFailedFiles) {
  const struct {
    std::vector<std::string> names;
    const char* fileLabel;
    bool timeShown;
    int barSlot;  // the top of the bar's 20 pixels
    size_t outputs;
  } cases[] = {{{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}, "Files converted: 4 of 4", false, 50, 4},
               {{"e.bmp", "broken.bmp", "f.bmp", "g.bmp", "h.bmp"}, "Files converted: 4 of 5", true, 60, 8}};
  MainWindow& window = Open();
  for (const auto& c : cases) {
    test::Choose(window, Command::New);
    ListPictures(c.names);
    const int total = static_cast<int>(c.names.size());
    Seen seen;
    test::WhenShown ended(
        "Conversion complete",
        [&](wxWindow& progress) {
          test::SaveScreenshotAsShown(progress, "conversion_window_" + std::to_string(total));
          ReadAndConfirm(progress, seen);
        },
        300);
    test::Choose(window, Command::Convert);
    ASSERT_TRUE(ended.Happened());
    EXPECT_EQ(seen.title, "Conversion complete (" + std::to_string(total) + "/" + std::to_string(total) + ")");
    EXPECT_EQ(seen.fileLabel, c.fileLabel);
    EXPECT_EQ(seen.timeShown, c.timeShown);
    EXPECT_EQ(seen.timeLabel, "Time Remaining: 00:00:00");
    EXPECT_TRUE(wxRect(10, c.barSlot, 280, 20).Contains(seen.bar)) << seen.bar.y << " " << seen.bar.height;
    EXPECT_EQ(seen.barRange, total + 1);
    EXPECT_EQ(seen.barValue, total + 1);
    EXPECT_EQ(Status(), "Conversion complete");
    EXPECT_EQ(Outputs(), c.outputs);
    EXPECT_TRUE(window.IsEnabled());
    // The list stays for another run; a failed file carries its mark.
    ASSERT_EQ(window.Files()->Count(), c.names.size());
    for (size_t row = 0; row < c.names.size(); ++row) {
      const bool broken = c.names[row].starts_with("broken");
      EXPECT_EQ(window.Files()->FailureOf(row) != nullptr, broken) << c.names[row];
    }
  }
  test::SaveScreenshot(window, "main_window_failed_file");

  // New takes the marks, their slot and the failed row's tip away.
  // The rows are drawn by the lowest part of the list, under its header.
  wxWindow* rows = nullptr;
  for (wxWindow* part : window.Files()->GetChildren()) {
    if (!rows || part->GetPosition().y > rows->GetPosition().y) rows = part;
  }
  wxPoint failed(10, 0);
  int flags = 0;
  while (failed.y < 200 && window.Files()->HitTest(failed, flags) != 1) failed.y += 2;
  wxMouseEvent over(wxEVT_MOTION);
  over.SetPosition(failed);
  over.SetEventObject(rows);
  rows->ProcessWindowEvent(over);
  ASSERT_NE(rows->GetToolTip(), nullptr);
  test::Choose(window, Command::New);
  ListPictures({"fine.bmp"});
  EXPECT_EQ(window.Files()->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
  EXPECT_EQ(rows->GetToolTip(), nullptr);
  EXPECT_EQ(window.Files()->FailureOf(0), nullptr);
}

// A job designed in the window goes to the console as a profile and comes
// back; what the console cannot be given is named.
TEST_F(ConversionTest, SettingsTravelAsAConsoleProfile) {
  MainWindow& window = Open();
  settings_.doFrame = FrameKind::Solid, settings_.solidTop = 2, settings_.solidTopColor = "00FF00";
  AnswerPathDialogs({{files_ / "job"}});
  test::Choose(window, Command::ExportProfile);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].kind, PathDialogKind::SaveFile);
  EXPECT_EQ(asked_[0].file, "profile.ini");
  const std::string profile = test::ReadFile(files_ / "job.ini");
  EXPECT_TRUE(profile.starts_with("; Quillmark 2.9 profile, exported ")) << profile;
  EXPECT_NE(profile.find("\n[CLI]\n"), std::string::npos) << profile;
  EXPECT_NE(profile.find("--fr-solid-top = 2\n--fr-solid-top-color = 00FF00\n"), std::string::npos) << profile;

  // Import sets what the console would convert with, nothing else.
  Shown shown;
  settings_.doFrame = FrameKind::None, settings_.jpgQuality = 10, settings_.uiTheme = "mine";
  AnswerPathDialogs({{files_ / "job.ini"}});
  test::Choose(window, Command::ImportProfile);
  EXPECT_EQ(asked_.back().folder, files_.Path() + "/");
  EXPECT_EQ(settings_.doFrame, FrameKind::Solid);
  EXPECT_EQ(settings_.solidTopColor, "00FF00");
  EXPECT_EQ(settings_.jpgQuality, 95);
  EXPECT_EQ(settings_.uiTheme, "mine");
  EXPECT_EQ(FromWx(window.GetStatusBar()->GetStatusText()), "Profile job.ini: 3 settings taken");
  // An export says what it wrote.
  AnswerPathDialogs({{files_ / "again"}});
  test::Choose(window, Command::ExportProfile);
  EXPECT_EQ(FromWx(window.GetStatusBar()->GetStatusText()), "Profile written to " + (files_ / "again.ini") + ": 3 settings");

  // What a profile holds beyond the options is named where it is left out.
  files_.Write("extra.ini", "[CLI]\n--jpg-quality = 50\n--no-such = 1\n--nor-this = 2\n");
  AnswerPathDialogs({{files_ / "extra.ini"}});
  wxTEST_DIALOG(test::Choose(window, Command::ImportProfile), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(FromWx(window.GetStatusBar()->GetStatusText()),
            "Profile extra.ini: 1 setting taken, left out: --no-such, --nor-this");

  settings_.doWatermark = WatermarkKind::Text, settings_.textPosition = Position{40};
  AnswerPathDialogs({{files_ / "odd.ini"}});
  wxTEST_DIALOG(test::Choose(window, Command::ExportProfile), AnswerBox(wxID_OK, shown));
  EXPECT_NE(shown.text.find("\nText Position"), std::string::npos) << shown.text;
  EXPECT_TRUE(std::filesystem::exists(files_ / "odd.ini"));

  AnswerPathDialogs({{files_ / "missing.ini"}});
  wxTEST_DIALOG(test::Choose(window, Command::ImportProfile), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(shown.text, "The profile " + files_ / "missing.ini" + " could not be read.");
}

// Every setting as the settings file writes it, to tell two designs apart.
std::string Design(const Settings& settings) {
  std::string text;
  for (const FieldDescriptor& field : SettingsFields()) text += std::string(field.key) + "=" + FieldText(settings, field) + "\n";
  return text;
}

// A file that holds no profile changes nothing; a value its option does not
// take is left out, not taken; an import can be undone once from the Edit
// menu, which names it.
TEST_F(ConversionTest, AnImportThatIsNoProfileChangesNothingAndAnImportCanBeUndone) {
  MainWindow& window = Open();
  settings_.doImageResize = 1, settings_.imageWidth = 640, settings_.imageHeight = 480;
  settings_.doFrame = FrameKind::Solid, settings_.doWatermark = WatermarkKind::Text;
  const std::string design = Design(settings_);
  files_.Write("notini.ini", "just some text\nwidth = 5\n");
  files_.Write("other.ini", "[Settings]\n--width = 50\n");
  for (const char* name : {"notini.ini", "other.ini"}) {
    SCOPED_TRACE(name);
    Shown shown;
    AnswerPathDialogs({{files_ / name}});
    wxTEST_DIALOG(test::Choose(window, Command::ImportProfile), AnswerBox(wxID_OK, shown));
    EXPECT_EQ(shown.text, "The file " + (files_ / name) +
                              " holds no profile: no [CLI] group with an option a profile takes. Nothing was changed.");
    EXPECT_EQ(Design(settings_), design);
  }
  wxMenuItem* undo = window.GetMenuBar()->FindItem(WindowId(Command::Undo));
  EXPECT_FALSE(undo->IsEnabled());

  files_.Write("typo.ini", "[CLI]\n--width = banana\n--jpg-quality = 50\n");
  Shown shown;
  AnswerPathDialogs({{files_ / "typo.ini"}});
  wxTEST_DIALOG(test::Choose(window, Command::ImportProfile), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(FromWx(window.GetStatusBar()->GetStatusText()), "Profile typo.ini: 1 setting taken, left out: --width");
  EXPECT_NE(shown.text.find("\n--width"), std::string::npos) << shown.text;
  EXPECT_EQ(settings_.jpgQuality, 50);
  EXPECT_EQ(settings_.doFrame, FrameKind::None);  // the console's default, as a run with the profile has it
  EXPECT_TRUE(undo->IsEnabled());
  EXPECT_EQ(FromWx(undo->GetItemLabelText()), "Undo Import Profile");
  test::Choose(window, Command::Undo);
  EXPECT_EQ(Design(settings_), design);
  EXPECT_FALSE(undo->IsEnabled());
}

TEST_F(ConversionTest, ClosingTheConversionWindowAsksWhetherToStop) {
  const struct {
    int answer;
    const char* ending;
    const char* fileLabel;
  } cases[] = {{wxID_YES, "Conversion stopped", "Conversion stopped"},
               {wxID_NO, "Conversion complete", "Files converted: 5 of 5"}};
  MainWindow& window = Open();
  ListPictures({"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"});
  for (const auto& c : cases) {
    session_.progress.pause.Hold();
    std::string timeWhileHeld;
    test::WhenShown close(
        "Converting",
        [&](wxWindow& progress) {
          test::SaveScreenshotAsShown(progress, "conversion_window_running");
          timeWhileHeld = FromWx(static_cast<wxStaticText*>(progress.GetChildren().front()->GetChildren()[1])->GetLabelText());
          progress.Close();
        },
        300);
    Seen seen;
    test::WhenShown ended(c.ending, [&](wxWindow& progress) { ReadAndConfirm(progress, seen); });
    Shown shown;
    wxTEST_DIALOG(test::Choose(window, Command::Convert), AnswerBox(c.answer, shown));
    ASSERT_TRUE(ended.Happened());
    EXPECT_EQ(timeWhileHeld, "Time Remaining: Unknown");
    EXPECT_EQ(shown.text, "Do you want to break the conversion?");
    EXPECT_EQ(seen.fileLabel, c.fileLabel);
    EXPECT_EQ(Status(), c.ending);
  }
}

// The count in the title follows the files whose outcome is known: it
// never runs ahead of the files on the disk.
TEST_F(ConversionTest, TheCountFollowsTheFilesOnTheDisk) {
  MainWindow& window = Open();
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) names.push_back("p" + std::to_string(i) + ".bmp");
  ListPictures(names);
  int samples = 0, ahead = 0;
  wxTimer sampler;
  sampler.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    wxWindow* progress = test::FindShownWindow("Converting (");
    if (!progress) return;
    const std::string title = FromWx(static_cast<wxTopLevelWindow*>(progress)->GetTitle());
    const int shown = std::stoi(title.substr(title.find('(') + 1));
    ++samples;
    if (shown > static_cast<int>(Outputs())) ++ahead;
  });
  sampler.Start(5);
  Seen seen;
  test::WhenShown ended("Conversion complete", [&](wxWindow& progress) { ReadAndConfirm(progress, seen); });
  test::Choose(window, Command::Convert);
  sampler.Stop();
  ASSERT_TRUE(ended.Happened());
  EXPECT_EQ(seen.title, "Conversion complete (400/400)");
  EXPECT_EQ(ahead, 0) << "of " << samples << " samples";
}

// However many files, the window is wide enough for its longest title on a
// window manager's title bar (the bold title font, with room for an icon and
// three buttons), and its bar and OK button follow its width.
TEST_F(ConversionTest, TheWindowsTitleFitsATitleBarAtAnyCount) {
  MainWindow& window = Open();
  wxScreenDC screen;
  screen.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
  for (const int32_t total : {3, 4530, 1000000}) {
    FileValues file;
    file.inputFile = "/pictures/a.bmp";
    ConversionProgress progress;
    const auto run = [&](JobEvents& events) {
      for (int32_t index = 1; index <= total; ++index) events.FileDone({index, file, true, {}, false, {}, 0});
      {
        const std::lock_guard guard(progress.lock);
        progress.converted = total;
      }
      progress.End();
    };
    Seen seen;
    wxSize size;
    wxRect ok;
    test::WhenShown ended("Conversion complete", [&](wxWindow& shown) {
      size = shown.GetClientSize();
      ok = shown.FindWindow(wxID_OK)->GetRect();
      if (total == 4530) test::SaveScreenshotAsShown(shown, "conversion_window_wide");
      ReadAndConfirm(shown, seen);
    });
    RunConversionWindow(window, session_.catalogue, progress, total, run);
    ASSERT_TRUE(ended.Happened()) << total;
    const std::string count = " (" + std::to_string(total) + "/" + std::to_string(total) + ")";
    EXPECT_EQ(seen.title, "Conversion complete" + count);
    int needed = 0;
    for (const char* title : {"Converting", "Conversion complete", "Conversion stopped"}) {
      needed = std::max(needed, screen.GetTextExtent(title + count).x + 100);
    }
    EXPECT_GE(size.x, std::max(300, needed)) << total;
    EXPECT_EQ(seen.bar.width, size.x - 20) << total;
    EXPECT_NEAR(ok.x + ok.width / 2, size.x / 2, 1) << total;
  }
}

// Whether a shown window of the program has the keyboard.
bool FindShownWindowActive() {
  for (wxWindow* window : wxTopLevelWindows) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    if (top && top->IsShown() && top->IsActive()) return true;
  }
  return false;
}

// A conversion that ends while the user is away from the program (no window
// of it active) says so on the desktop, with the counts, and asks for
// attention; nothing while the user is in front of it.
TEST_F(ConversionTest, AConversionThatEndsWhileTheUserIsAwaySaysSoOnTheDesktop) {
  MainWindow& window = Open();
  ListPictures({"a.bmp", "b.bmp"});
  session_.notifyAfter = std::chrono::milliseconds(0);
  std::vector<std::string> sent;
  session_.notify = [&](const std::string& title, const std::string& text) {
    sent.push_back(title + ": " + text);
    return true;
  };
  for (const bool away : {true, false}) {
    sent.clear();
    // Held at its first file until the user has gone elsewhere, or not.
    session_.progress.pause.Hold();
    std::optional<test::ForeignWindow> elsewhere;
    test::WhenShown converting(session_.Text("Dialog", "Convert Progress"), [&](wxWindow& progress) {
      // Once the conversion window has settled; without a window manager
      // the keyboard follows the pointer, which goes over it.
      test::Pump(200);
      if (away) {
        elsewhere.emplace();
      } else {
        const wxRect shown = progress.GetScreenRect();
        wxUIActionSimulator().MouseMove(shown.GetLeft() + shown.GetWidth() / 2, shown.GetTop() + 5);
      }
      test::Pump(200);
      EXPECT_EQ(FindShownWindowActive(), !away);
      session_.progress.pause.Release();
    });
    Seen seen;
    test::WhenShown ended("Conversion complete", [&](wxWindow& progress) { ReadAndConfirm(progress, seen); });
    test::Choose(window, Command::Convert);
    ASSERT_TRUE(ended.Happened());
    EXPECT_EQ(sent, away ? std::vector<std::string>{"Conversion complete: Files converted: 2 of 2"}
                         : std::vector<std::string>{});
  }
}

// A request to end the program during a conversion (a stop signal) stops
// it after the files in progress, which are written whole, and closes the
// window as Exit does.
TEST_F(ConversionTest, AnEndRequestStopsTheConversionAndClosesTheWindow) {
  MainWindow& window = Open();
  std::vector<std::string> names;
  for (int i = 0; i < 400; ++i) names.push_back("p" + std::to_string(i) + ".bmp");
  ListPictures(names);
  // Held at its first file until the request comes.
  session_.progress.pause.Hold();
  test::WhenShown converting("Converting", [&](wxWindow&) {
    session_.progress.Stop();
    window.EndOnRequest();
  });
  test::Choose(window, Command::Convert);
  ASSERT_TRUE(converting.Happened());
  test::Pump(100);
  wxTheApp->ProcessIdle();
  EXPECT_EQ(window_, nullptr);
  EXPECT_LT(Outputs(), names.size());
  for (const auto& entry : std::filesystem::directory_iterator(files_.Path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".quillmark-")) << entry.path();
  }
}

// Stop in the conversion window early in a run, with a worker on every
// core: while the question is open nothing reaches the disk, its title
// counts the files there, and after Yes at most one more file a worker is
// written.
TEST_F(ConversionTest, StopKeepsItsWordOnEveryCore) {
  MainWindow& window = Open();
  // Files for a few batches: the first outputs reach the disk a batch at once.
  const size_t count = 2 * kWriteBatch + 500;
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) names.push_back("p" + std::to_string(i) + ".bmp");
  ListPictures(names);
  settings_.threads = 0;
  const auto workers = static_cast<size_t>(ConversionThreads(settings_));
  Shown shown;
  size_t atQuestion = 0, whileAsked = 0;
  std::string titleAtQuestion;
  test::WhenShown converting("Converting", [&](wxWindow& progress) {
    for (int i = 0; i < 5000 && Outputs() == 0; ++i) wxMilliSleep(1);
    wxTEST_DIALOG(progress.Close(), AnswerBox(wxID_YES, shown, [&] {
      titleAtQuestion = FromWx(static_cast<wxTopLevelWindow&>(progress).GetTitle());
      atQuestion = Outputs();
      wxMilliSleep(300);
      whileAsked = Outputs();
    }));
  });
  Seen seen;
  test::WhenShown ended("Conversion stopped", [&](wxWindow& progress) { ReadAndConfirm(progress, seen); });
  test::Choose(window, Command::Convert);
  ASSERT_TRUE(ended.Happened());
  EXPECT_EQ(shown.text, "Do you want to break the conversion?");
  const std::string total = "/" + std::to_string(count) + ")";
  EXPECT_EQ(titleAtQuestion, "Converting (" + std::to_string(atQuestion) + total);
  EXPECT_EQ(whileAsked, atQuestion);
  EXPECT_LE(Outputs(), atQuestion + workers) << workers << " workers";
  EXPECT_LT(Outputs(), names.size());
  EXPECT_EQ(seen.title, "Conversion stopped (" + std::to_string(Outputs()) + total);
}

}  // namespace
}  // namespace quillmark
