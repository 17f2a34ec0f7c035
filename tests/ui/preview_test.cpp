// The window tests of the preview: what it shows, and where it stands.
#include <wx/bmpbuttn.h>

#include "conversion_fixture.h"

namespace quillmark {
namespace {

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
  test::Choose(window, Command::Preview);
  EXPECT_EQ(window.Preview(), &preview);
  EXPECT_TRUE(preview.IsShown());
}

// The first preview stands beside the main window, and the preferences,
// opened while it shows, beside it: an edit and its preview show together
// on a 1280 x 1024 screen.
TEST_F(ConversionTest, ThePreviewAndThePreferencesStandBesideTheMainWindow) {
  settings_.previewWidth = 0, settings_.previewHeight = 0;
  MainWindow& window = Open();
  test::Choose(window, Command::Preview);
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
  test::Choose(window, Command::Preferences);
  ASSERT_TRUE(shown.Happened());
  EXPECT_FALSE(preferences.Intersects(preview)) << preferences.x << " " << preferences.width << " / " << preview.x << " " << preview.width << " main " << window.GetRect().x << " " << window.GetRect().width;
}

// Where the screen has room for it elsewhere, the preview never covers the
// main window's Convert button: neither the first one (beside a window at
// 100,150 of 700 x 500 there is no side with its room) nor one whose saved
// place would cover it now, which keeps its height (and its width, but for
// the room the preferences keep beside it).
TEST_F(ConversionTest, ThePreviewLeavesTheConvertButtonFree) {
  const struct {
    const char* name;
    wxRect saved;
  } cases[] = {{"the first", {}}, {"a saved place over the main window", {300, 160, 700, 450}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.x = 100, settings_.y = 150, settings_.width = 700, settings_.height = 500;
    settings_.previewX = c.saved.x, settings_.previewY = c.saved.y;
    settings_.previewWidth = c.saved.width, settings_.previewHeight = c.saved.height;
    MainWindow& window = Open();
    test::Choose(window, Command::Preview);
    test::Pump();
    ASSERT_NE(window.Preview(), nullptr);
    const wxRect preview = window.Preview()->GetScreenRect();
    EXPECT_FALSE(preview.Intersects(window.ConvertButton()->GetScreenRect()))
        << preview.x << "," << preview.y << " " << preview.width << "x" << preview.height;
    if (c.saved.width > 0) {
      EXPECT_EQ(preview.height, c.saved.height);
      EXPECT_LE(preview.width, c.saved.width);
    }
    window.Close(true);
    test::Pump();
  }
}

// A preview opened in a new session takes the place and size of the last,
// beside the main window.
TEST_F(ConversionTest, ThePreviewOpensWhereItWasLeft) {
  settings_.previewX = 620, settings_.previewY = 60, settings_.previewWidth = 640, settings_.previewHeight = 420;
  MainWindow& window = Open();
  test::Choose(window, Command::Preview);
  test::Pump();
  ASSERT_NE(window.Preview(), nullptr);
  EXPECT_EQ(window.Preview()->GetRect(), wxRect(620, 60, 640, 420));
  EXPECT_EQ(window.Preview()->Information(), "No file in the list.");
}

}  // namespace
}  // namespace quillmark
