#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/imagjpeg.h>
#include <wx/stattext.h>
#include <wx/display.h>
#include <wx/notifmsg.h>
#include <wx/statusbr.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <functional>

#include "engine/job.h"
#include "engine/job_runner.h"
#include "support/bmp_builder.h"
#include "support/jobs.h"
#include "support/temp_folder.h"
#include "ui/main/file_list.h"
#include "ui/main/preview_window.h"
#include "ui/preferences/preferences_window.h"
#include "ui/main/work_window.h"
#include "ui/wx_text.h"
#include "main_window_fixture.h"
#include "window_support.h"

namespace quillmark {
namespace {

using test::AnswerBox;
using test::Shown;

// What the conversion window showed when it had ended.
struct Seen {
  std::string title, fileLabel, timeLabel;
  bool timeShown = false;
  wxRect bar;
  int barValue = 0, barRange = 0;
};

// Records the ended conversion window and presses its OK.
void ReadAndConfirm(wxWindow& window, Seen& seen) {
  std::vector<wxStaticText*> labels;
  for (wxWindow* child : window.GetChildren().front()->GetChildren()) {
    if (auto* label = dynamic_cast<wxStaticText*>(child)) labels.push_back(label);
    if (auto* bar = dynamic_cast<wxGauge*>(child)) {
      seen.bar = bar->GetRect();
      seen.barValue = bar->GetValue();
      seen.barRange = bar->GetRange();
    }
  }
  seen.title = FromWx(static_cast<wxTopLevelWindow&>(window).GetTitle());
  seen.fileLabel = FromWx(labels.at(0)->GetLabelText());
  seen.timeLabel = FromWx(labels.at(1)->GetLabelText());
  seen.timeShown = labels.at(1)->IsShown();
  auto* ok = static_cast<wxButton*>(window.FindWindow(wxID_OK));
  EXPECT_TRUE(ok->IsEnabled());
  test::Click(ok);
}

class ConversionTest : public MainWindowTest {
 protected:
  // Lists the pictures; the first file chooses the output folder.
  void ListPictures(const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) {
      paths.push_back(name.starts_with("broken")
                          ? files_.Write(name, "BM not a picture")
                          : files_.Write(name, test::RandomBmp(8, 8, static_cast<unsigned>(paths.size()))));
    }
    AnswerPathDialogs({paths});
    window_->AddFilesFromDialog();
  }
  std::string Status() { return FromWx(window_->GetStatusBar()->GetStatusText()); }
  size_t Outputs() {
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(files_.Path())) {
      count += entry.path().extension() == ".jpg";
    }
    return count;
  }

  test::TempFolder files_;
};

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
    wxTEST_DIALOG(window.Perform(Command::Convert), AnswerBox(wxID_OK, shown));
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
  window.Perform(Command::Convert);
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
    window.Perform(Command::New);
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
    window.Perform(Command::Convert);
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
  window.Perform(Command::New);
  ListPictures({"fine.bmp"});
  EXPECT_EQ(window.Files()->GetImageList(wxIMAGE_LIST_SMALL), nullptr);
  EXPECT_EQ(rows->GetToolTip(), nullptr);
  EXPECT_EQ(window.Files()->FailureOf(0), nullptr);
}

// Waits until the preview shows the newest order it was given.
void WaitForPreview(const PreviewWindow& preview) {
  for (int waited = 0; preview.Busy() && waited < 10000; waited += 20) test::Pump(20);
  ASSERT_FALSE(preview.Busy());
}

// F6 opens the preview of the selected row: the "after" picture is the
// decoded file a conversion writes, pixel for pixel, for a table of
// settings; it follows the selection and writes nothing.
TEST_F(ConversionTest, ThePreviewShowsWhatTheConversionWouldWrite) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
  MainWindow& window = Open();
  ListPictures({"a.bmp", "b.bmp", "broken.bmp"});
  window.Raise();
  test::Pump();
  test::PressKey(window, WXK_F6);
  test::Pump(200);
  ASSERT_NE(window.Preview(), nullptr);
  PreviewWindow& preview = *window.Preview();
  EXPECT_EQ(FromWx(preview.GetTitle()), "Preview");
  WaitForPreview(preview);
  EXPECT_EQ(Outputs(), 0u);
  EXPECT_NE(preview.Information().find("Output: a.jpg\n8 x 8 pixels, 24 bits, "), std::string::npos)
      << preview.Information();
  test::SaveScreenshot(preview, "preview");

  const std::string mark = files_.Write("mark.bmp", test::RandomBmp(3, 3, 5));
  const struct {
    const char* name;
    std::function<void(Settings&)> change;
  } cases[] = {
      {"plain", [](Settings&) {}},
      {"picture watermark", [&](Settings& s) { s.doWatermark = WatermarkKind::Image, s.image = mark; }},
      {"frame", [](Settings& s) { s.doFrame = FrameKind::Solid, s.solidTop = 2, s.solidTopColor = "00FF00"; }},
      {"text watermark", [](Settings& s) { s.doWatermark = WatermarkKind::Text, s.text = "Hi", s.fontSize = 6; }},
      {"resize, rotation and greyscale",
       [](Settings& s) {
         s.doImageResize = 1, s.imageWidth = 5, s.imageHeight = 5, s.doImageRotation = 1, s.imageRotation = 90;
         s.doImageGreyscale = 1;
       }},
      {"dither", [](Settings& s) { s.doImageDither = 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Settings before = settings_;
    c.change(settings_);
    window.Files()->SelectOnly(1);
    window.UpdatePreview();
    WaitForPreview(preview);
    EXPECT_EQ(Outputs(), 0u);
    const JobSetup setup = test::PreparedSetup(settings_, files_.Path() + "/");
    FileValues file;
    file.inputFile = files_ / "b.bmp";
    std::string error;
    ASSERT_TRUE(ConvertFile({settings_, setup, session_.registry, session_.job.masks}, InputList{}, file, error))
        << error;
    const wxImage expected(ToWx(file.outputPath));
    ASSERT_TRUE(expected.IsOk());
    EXPECT_EQ(preview.After().GetSize(), expected.GetSize());
    EXPECT_TRUE(std::equal(expected.GetData(), expected.GetData() + expected.GetWidth() * expected.GetHeight() * 3,
                           preview.After().GetData()));
    std::filesystem::remove(file.outputPath);
    settings_ = before;
  }

  // Live while the preferences are open: an edit shows before OK, Cancel
  // brings the stored settings back.
  const auto grey = [&] {
    const wxImage& after = preview.After();
    for (int i = 0; i < after.GetWidth() * after.GetHeight(); ++i) {
      const unsigned char* pixel = after.GetData() + i * 3;
      if (std::abs(pixel[0] - pixel[1]) > 2 || std::abs(pixel[1] - pixel[2]) > 2) return false;
    }
    return true;
  };
  window.Files()->SelectOnly(0);
  WaitForPreview(preview);
  ASSERT_FALSE(grey());
  {
    int told = 0;
    PreferencesWindow preferences(window, session_, 5, [&](const Settings& shown) {
      ++told;
      window.UpdatePreview(shown);
    });
    preferences.Show();
    test::Pump(50);
    auto* greyscale = preferences.FindRow(&Settings::doImageGreyscale)->At<wxCheckBox>();
    greyscale->SetValue(true);
    wxCommandEvent ticked(wxEVT_CHECKBOX, greyscale->GetId());
    ticked.SetEventObject(greyscale);
    greyscale->ProcessWindowEvent(ticked);
    test::Pump(400);
    WaitForPreview(preview);
    EXPECT_EQ(told, 1);  // once the edits pause
    EXPECT_TRUE(grey()) << preview.Information();
    EXPECT_EQ(settings_.doImageGreyscale, 0);  // nothing stored before OK
    test::Click(preferences.FindWindow(wxID_CANCEL));
    WaitForPreview(preview);
    EXPECT_FALSE(grey());
  }

  // Orders given in a row: only the newest is shown, whatever finishes first.
  for (int round = 0; round < 5; ++round) {
    window.Files()->SelectOnly(0);
    window.Files()->SelectOnly(1);
    window.Files()->SelectOnly(round % 2);
    WaitForPreview(preview);
    EXPECT_NE(preview.Information().find(round % 2 ? "Output: b.jpg" : "Output: a.jpg"), std::string::npos)
        << preview.Information();
  }

  window.Files()->SelectOnly(2);
  WaitForPreview(preview);
  EXPECT_TRUE(preview.Information().starts_with("This file would fail: ")) << preview.Information();
  EXPECT_FALSE(preview.After().IsOk());
  EXPECT_EQ(Outputs(), 0u);

  // The output's name is checked as a run checks it: here it would be
  // another file of the list.
  settings_.filenameMask = "b.bmp";
  window.Files()->SelectOnly(0);
  window.UpdatePreview();
  WaitForPreview(preview);
  EXPECT_EQ(preview.Information(), "This file would fail: the output would replace an input file.");
  EXPECT_FALSE(preview.After().IsOk());
  settings_.filenameMask = "%filename%.%ext%";

  // The README's picture: a sample with a frame and a text watermark.
  const std::string sample = files_.Write("landscape.bmp", test::ReadFile(std::string(QUILLMARK_SAMPLES) +
                                                                          "/landscape-24bit.bmp"));
  AnswerPathDialogs({{sample}});
  window.AddFilesFromDialog();
  settings_.doFrame = FrameKind::Solid;
  settings_.solidLeft = settings_.solidRight = settings_.solidTop = settings_.solidBottom = 6;
  settings_.doWatermark = WatermarkKind::Text;
  settings_.text = "Quillmark";
  settings_.jpgQuality = 40;
  window.Files()->SelectOnly(3);
  window.UpdatePreview();
  WaitForPreview(preview);
  test::SaveScreenshot(preview, "preview_sample");
  EXPECT_EQ(Outputs(), 0u);

  // T shows one picture at a time, Space switches it, Z shows the actual
  // size, which dragging in one pane moves in both.
  preview.Raise();
  test::Pump();
  test::PressKey(preview, 'T');
  test::Pump(100);
  EXPECT_FALSE(preview.SideBySide());
  test::PressKey(preview, 'Z');
  test::Pump(100);
  EXPECT_TRUE(preview.View().actualSize);
  test::SaveScreenshot(preview, "preview_actual_size");
  test::PressKey(preview, 'Z');
  test::PressKey(preview, 'T');
  test::Pump(100);
  EXPECT_TRUE(preview.SideBySide());
  EXPECT_FALSE(preview.View().actualSize);

  // Closing hides it and keeps its place and size for the settings file.
  const wxRect place(30, 40, 600, 400);
  preview.SetSize(place);
  test::Pump();
  preview.Close();
  EXPECT_FALSE(preview.IsShown());
  EXPECT_EQ(wxRect(settings_.previewX, settings_.previewY, settings_.previewWidth, settings_.previewHeight),
            preview.GetRect());
  window.Perform(Command::Preview);
  EXPECT_EQ(window.Preview(), &preview);
  EXPECT_TRUE(preview.IsShown());
}

// A job designed in the window goes to the console as a profile and comes
// back; what the console cannot be given is named.
TEST_F(ConversionTest, SettingsTravelAsAConsoleProfile) {
  MainWindow& window = Open();
  settings_.doFrame = FrameKind::Solid, settings_.solidTop = 2, settings_.solidTopColor = "00FF00";
  AnswerPathDialogs({{files_ / "job"}});
  window.Perform(Command::ExportProfile);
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
  window.Perform(Command::ImportProfile);
  EXPECT_EQ(asked_.back().folder, files_.Path() + "/");
  EXPECT_EQ(settings_.doFrame, FrameKind::Solid);
  EXPECT_EQ(settings_.solidTopColor, "00FF00");
  EXPECT_EQ(settings_.jpgQuality, 95);
  EXPECT_EQ(settings_.uiTheme, "mine");
  EXPECT_EQ(FromWx(window.GetStatusBar()->GetStatusText()), "Profile job.ini: 3 settings taken");

  // What a profile holds beyond the options is named where it is left out.
  files_.Write("extra.ini", "[CLI]\n--jpg-quality = 50\n--no-such = 1\n--nor-this = 2\n");
  AnswerPathDialogs({{files_ / "extra.ini"}});
  wxTEST_DIALOG(window.Perform(Command::ImportProfile), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(FromWx(window.GetStatusBar()->GetStatusText()),
            "Profile extra.ini: 1 setting taken, left out: --no-such, --nor-this");

  settings_.doWatermark = WatermarkKind::Text, settings_.textPosition = Position{40};
  AnswerPathDialogs({{files_ / "odd.ini"}});
  wxTEST_DIALOG(window.Perform(Command::ExportProfile), AnswerBox(wxID_OK, shown));
  EXPECT_NE(shown.text.find("\nText Position"), std::string::npos) << shown.text;
  EXPECT_TRUE(std::filesystem::exists(files_ / "odd.ini"));

  AnswerPathDialogs({{files_ / "missing.ini"}});
  wxTEST_DIALOG(window.Perform(Command::ImportProfile), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(shown.text, "The profile " + files_ / "missing.ini" + " could not be read.");
}

// The first preview stands beside the main window, and the preferences,
// opened while it shows, beside it: an edit and its preview show together
// on a 1280 x 1024 screen.
TEST_F(ConversionTest, ThePreviewAndThePreferencesStandBesideTheMainWindow) {
  settings_.previewWidth = 0, settings_.previewHeight = 0;
  MainWindow& window = Open();
  window.Perform(Command::Preview);
  test::Pump();
  ASSERT_NE(window.Preview(), nullptr);
  const wxRect preview = window.Preview()->GetRect();
  EXPECT_FALSE(preview.Intersects(window.GetRect())) << preview.x << " " << preview.width;
  EXPECT_TRUE(wxDisplay(&window).GetClientArea().Contains(preview));
  wxRect preferences;
  test::WhenShown shown("Preferences", [&](wxWindow& dialog) {
    preferences = dialog.GetRect();
    dynamic_cast<wxDialog&>(dialog).EndModal(wxID_CANCEL);
  }, 100);
  window.Perform(Command::Preferences);
  ASSERT_TRUE(shown.Happened());
  EXPECT_FALSE(preferences.Intersects(preview)) << preferences.x << " " << preferences.width << " / " << preview.x << " " << preview.width << " main " << window.GetRect().x << " " << window.GetRect().width;
}

// A preview opened in a new session takes the place and size of the last.
TEST_F(ConversionTest, ThePreviewOpensWhereItWasLeft) {
  settings_.previewX = 50, settings_.previewY = 60, settings_.previewWidth = 640, settings_.previewHeight = 420;
  MainWindow& window = Open();
  window.Perform(Command::Preview);
  test::Pump();
  ASSERT_NE(window.Preview(), nullptr);
  EXPECT_EQ(window.Preview()->GetRect(), wxRect(50, 60, 640, 420));
  EXPECT_EQ(window.Preview()->Information(), "No file in the list.");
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
    wxTEST_DIALOG(window.Perform(Command::Convert), AnswerBox(c.answer, shown));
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
  window.Perform(Command::Convert);
  sampler.Stop();
  ASSERT_TRUE(ended.Happened());
  EXPECT_EQ(seen.title, "Conversion complete (400/400)");
  EXPECT_EQ(ahead, 0) << "of " << samples << " samples";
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
  session_.notify = [&](wxWindow*, const std::string& title, const std::string& text) {
    sent.push_back(title + ": " + text);
    return std::unique_ptr<wxNotificationMessage>();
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
    window.Perform(Command::Convert);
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
  window.Perform(Command::Convert);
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
  window.Perform(Command::Convert);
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
