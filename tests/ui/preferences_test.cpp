#include "ui/preferences/preferences_window.h"

#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/fontdlg.h>
#include <wx/scrolwin.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <gtest/gtest.h>

#include "platform/drawing.h"
#include "support/temp_folder.h"
#include "support/theme_archives.h"
#include "ui/wx_text.h"
#include "main_window_fixture.h"
#include "window_support.h"

namespace quillmark {
namespace {

using Row = PreferencesWindow::Row;
using test::AnswerBox;
using test::Shown;

// Picks the font in the font dialog; records the face it opened at.
class FontAnswer : public wxExpectModalBase<wxFontDialog, FontAnswer> {
 public:
  // Keeps the address of the caller's string, which therefore has to outlive the dialog.
  FontAnswer(wxFont font, std::string& initialFace) : font_(font), initialFace_(&initialFace) {}

 protected:
  // Runs in place of the modal dialog. It is const, so the face it finds is handed out through the
  // pointer.
  int OnInvoked(wxFontDialog* dialog) const override {
    *initialFace_ = FromWx(dialog->GetFontData().GetInitialFont().GetFaceName());
    // The code that opened the dialog reads the chosen font from the dialog's data once it sees
    // wxID_OK, so the font is put there before returning.
    dialog->GetFontData().SetChosenFont(font_);
    return wxID_OK;
  }

 private:
  wxFont font_;
  std::string* initialFace_;
};

// Adds a preferences window to the main window fixture. The preferences window is built on the
// main window, so it has to be destroyed first, both here and in any test that replaces the main
// window.
class PreferencesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Accept writes the settings file, so its path is moved into a temporary folder.
    session_.settingsPath = folder_ / "config.ini";
  }
  // Opens the main window only if there is none, so a test may open its own first. A second call
  // replaces the earlier preferences window, and references to that one or to its rows are dead
  // afterwards. Show returns at once, so the test goes on while the window is up.
  PreferencesWindow& OpenAt(int category) {
    if (!window_) Open();
    preferences_ = std::make_unique<PreferencesWindow>(*window_, session_, category);
    preferences_->Show();
    test::Pump(50);
    return *preferences_;
  }
  void TearDown() override {
    preferences_.reset();
    MainWindowTest::TearDown();
  }
  // Goes from the key to the field in the settings table, and from the field's member to the row
  // that edits it. Callers add the section for keys such as Format or Image.
  Row& RowOf(std::string_view key, std::string_view section = {}) {
    const FieldDescriptor* field = FindSettingsField(key, section);
    Row* row = field ? preferences_->FindRow(field->member) : nullptr;
    EXPECT_TRUE(row) << key;
    return *row;
  }
  template <typename Control>
  Control* ControlOf(std::string_view key, size_t index = 0, std::string_view section = {}) {
    // The index counts the controls within the row: in a slider row 0 is the track bar and 1 the
    // number box, in a row with a picker button 0 is the value and 1 the button.
    return RowOf(key, section).At<Control>(index);
  }

  test::TempFolder folder_;
  std::unique_ptr<PreferencesWindow> preferences_;
};

std::vector<std::string> Entries(const wxItemContainerImmutable& list) {
  std::vector<std::string> entries;
  for (unsigned i = 0; i < list.GetCount(); ++i) entries.push_back(FromWx(list.GetString(i)));
  return entries;
}

// Whether any two of the shown controls of the window overlap: those placed
// directly in it, a shown panel among them as one box, and inside each
// shown panel.
bool SomeOverlap(const wxWindow& parent) {
  std::vector<wxRect> boxes;
  for (const wxWindow* child : parent.GetChildren()) {
    // A hidden child still has a rectangle, which would be counted as an overlap nobody can see.
    if (!child->IsShown()) continue;
    boxes.push_back(child->GetRect());
    // Rectangles are relative to the parent, so a panel's controls are compared only with each
    // other, in a call of their own.
    if (dynamic_cast<const wxScrolledWindow*>(child) && SomeOverlap(*child)) return true;
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      // Boxes that merely touch do not intersect, so controls may stand edge to edge.
      if (boxes[i].Intersects(boxes[j])) return true;
    }
  }
  return false;
}

TEST_F(PreferencesTest, EveryPageShowsItsRowsWithoutOverlapAndScrollsWhereTheyDoNotFit) {
  // Both switches are on before the window opens, so that the panels they reveal are in sight when
  // the pages are checked.
  settings_.doWatermark = WatermarkKind::Text;
  settings_.doFrame = FrameKind::Solid;
  PreferencesWindow& window = OpenAt(0);
  EXPECT_EQ(FromWx(window.GetTitle()), "Preferences...");
  EXPECT_EQ(window.GetClientSize(), wxSize(600, 350));
  const char* captions[] = {"General", "Interface", "Input", "Output", "Transform",
                            "Adjustment", "Frame", "Watermark", "Advanced"};
  for (int category = 0; category < 9; ++category) {
    window.ShowCategory(category);
    test::Pump(30);
    EXPECT_EQ(FromWx(window.Caption()->GetLabel()), captions[category]);
    EXPECT_TRUE(window.Page(category)->IsShown());
    EXPECT_FALSE(SomeOverlap(*window.Page(category))) << captions[category];
    test::SaveScreenshot(window, "preferences_" + std::to_string(category));
  }
  // Rows that do not fit scroll: the Transform page and the text watermark.
  const auto* transform = static_cast<wxScrolledWindow*>(window.Page(4));
  // A page scrolls when its virtual height, which holds all the rows, is greater than the part in
  // view.
  EXPECT_GT(transform->GetVirtualSize().y, transform->GetClientSize().y);
  auto* text = static_cast<wxScrolledWindow*>(window.Panel("text"));
  EXPECT_TRUE(text->IsShown());
  EXPECT_FALSE(SomeOverlap(*text));
  EXPECT_GT(text->GetVirtualSize().y, text->GetClientSize().y);

  // The edition's formats: BMP has no input panel, JPG's has four rows.
  EXPECT_EQ(Entries(*ControlOf<wxBitmapComboBox>("Format", 0, "Input")), std::vector<std::string>{"BMP"});
  for (const char* format : {"input:dds", "input:raw", "input:tiff"}) EXPECT_FALSE(window.Panel(format)->IsShown());
  EXPECT_TRUE(window.Panel("output:jpg")->IsShown());
  EXPECT_FALSE(window.Panel("output:png")->IsShown());
  EXPECT_EQ(Entries(*ControlOf<wxChoice>("JPG BPP", 0, "Output")), (std::vector<std::string>{"Auto", "8", "24"}));
  // Four labels and their controls, the slider's two among them.
  EXPECT_EQ(window.Panel("output:jpg")->GetChildren().size(), 9u);
}

// Scrolling a page or a panel with hidden rows in it moves the rows it
// shows, keeps the hidden ones where they are once shown, and leaves the
// toolkit nothing to complain about on standard error.
TEST_F(PreferencesTest, PagesScrollWithHiddenRowsQuietly) {
  settings_.doWatermark = WatermarkKind::Text;
  PreferencesWindow& window = OpenAt(4);
  const test::StandardErrorCapture errors;
  for (int category = 0; category < 9; ++category) {
    window.ShowCategory(category);
    test::Pump(20);
    std::vector<wxScrolledWindow*> scrolled{static_cast<wxScrolledWindow*>(window.Page(category))};
    for (wxWindow* child : window.Page(category)->GetChildren()) {
      if (auto* panel = dynamic_cast<wxScrolledWindow*>(child); panel && panel->IsShown()) scrolled.push_back(panel);
    }
    for (wxScrolledWindow* area : scrolled) {
      area->Scroll(0, 100);
      test::Pump(20);
      area->Scroll(0, 0);
      test::Pump(20);
    }
  }
  EXPECT_EQ(errors.Text().find("CRITICAL"), std::string::npos) << errors.Text();

  // A row hidden while the page was scrolled shows in its place.
  window.ShowCategory(4);
  const wxPoint typeAt = ControlOf<wxChoice>("Image Rotation Type")->GetPosition();
  wxWindow* type = ControlOf<wxChoice>("Image Rotation Type");
  type->Hide();
  auto* page = static_cast<wxScrolledWindow*>(window.Page(4));
  page->Scroll(0, 3);
  test::Pump(20);
  type->Show();
  EXPECT_EQ(type->GetPosition(), typeAt - wxPoint(0, 3 * 10));
  page->Scroll(0, 0);
  test::Pump(20);
  EXPECT_EQ(type->GetPosition(), typeAt);
}

// The pages over a main window with the smallest and the largest icons.
TEST_F(PreferencesTest, PagesStayTheSameAtEveryIconSize) {
  for (const IconSize size : {IconSize::Small, IconSize::Huge}) {
    settings_.uiSize = size;
    // The pictures depend on the icon size, so they are loaded again before a window is built with
    // them.
    session_.LoadImages();
    preferences_.reset();
    if (window_) window_->Destroy();
    // Destroy only queues the main window. The idle call deletes it and so clears window_; without
    // that OpenAt would go on using the old window with the old icons.
    wxTheApp->ProcessIdle();
    PreferencesWindow& window = OpenAt(0);
    for (int category = 0; category < 9; ++category) {
      window.ShowCategory(category);
      EXPECT_FALSE(SomeOverlap(*window.Page(category))) << category;
      test::SaveScreenshot(window, "preferences_size" + std::to_string(ChoiceIndex(size)) + "_" +
                                       std::to_string(category));
    }
  }
}

TEST_F(PreferencesTest, StartsAtTheCategoryItIsOpenedFor) {
  MainWindow& window = Open();
  for (const auto& [command, caption] : {std::pair{Command::OutputOptions, "Output"}, {Command::Preferences, "General"}}) {
    std::string shown;
    bool mainEnabled = true;
    test::WhenShown check(
        "Preferences...",
        [&](wxWindow& preferences) {
          shown = FromWx(static_cast<PreferencesWindow&>(preferences).Caption()->GetLabel());
          mainEnabled = window.IsEnabled();
          wxKeyEvent escape(wxEVT_CHAR_HOOK);
          escape.m_keyCode = WXK_ESCAPE;
          preferences.GetEventHandler()->ProcessEvent(escape);
        },
        100);
    test::Choose(window, command);
    EXPECT_TRUE(check.Happened());
    EXPECT_EQ(shown, caption);
    EXPECT_FALSE(mainEnabled);
  }
  EXPECT_TRUE(window.IsEnabled());
}

// OK without touching a row keeps every value as it was read, byte for
// byte, out of its range or not: a list shows such a value as no entry,
// and stores a new one only when one is picked.
TEST_F(PreferencesTest, OkKeepsWhatNoRowChangedAndStoresWhatWasPicked) {
  const auto set = [&](std::string_view key, std::string_view text) {
    SetFieldText(settings_, *FindSettingsField(key), text);
  };
  set("Image Rotation Type", "200");
  set("Text Alignment", "3");
  set("Update Range", "99");
  set("Image Gamma", "nan");
  set("Text Position", "42");
  set("JPG BPP", "32");
  set("Text Opacity", "999");
  set("Image Rotation Back Color", "orang");
  set("Font", "No Such Font");
  // A line break of two characters and a colour in small letters are values that a control could
  // easily rewrite when it gives its text back.
  settings_.text = "two\r\nlines";
  settings_.language = "de";
  settings_.solidLeftColor = "1a2b3c";
  settings_.doWatermark = WatermarkKind::Text;  // its rows in sight
  const Settings before = settings_;
  OpenAt(7);
  test::SaveScreenshot(*preferences_, "preferences_unusual_values");
  EXPECT_EQ(ControlOf<wxChoice>("Text Alignment")->GetSelection(), wxNOT_FOUND);
  EXPECT_EQ(ControlOf<wxChoice>("Update Range")->GetSelection(), wxNOT_FOUND);
  preferences_->Accept();
  // Walks the whole settings table, so a row that changed some other setting is caught too. Values
  // are compared as text, which also works for a number that is not equal to itself, such as nan.
  for (const FieldDescriptor& field : SettingsFields()) {
    EXPECT_EQ(FieldText(settings_, field), FieldText(before, field)) << field.section << "/" << field.key;
  }
  EXPECT_TRUE(preferences_->Result().accepted);
  EXPECT_EQ(preferences_->Result().reload, UiReloadRequest::None);
  // The file is written on OK even though no setting changed.
  EXPECT_FALSE(test::ReadFile(session_.settingsPath).empty());
  EXPECT_FALSE(preferences_->IsShown());

  // What the user picks is stored; the rows left alone still keep theirs.
  OpenAt(0);
  // The row still holds the value 3, which the list cannot show; picking an entry replaces it with
  // that entry's index, 2.
  ControlOf<wxChoice>("Text Alignment")->SetSelection(2);
  preferences_->Accept();
  EXPECT_EQ(FieldText(settings_, *FindSettingsField("Text Alignment")), "2");
  EXPECT_EQ(FieldText(settings_, *FindSettingsField("Update Range")), "99");
  EXPECT_EQ(FieldText(settings_, *FindSettingsField("Image Gamma")), FieldText(before, *FindSettingsField("Image Gamma")));
}

// A date the settings cannot hold, or one that does not exist, keeps the
// window open with a message; a good one is stored.
TEST_F(PreferencesTest, DatesTheSettingsCannotHoldAreRefusedVisibly) {
  settings_.customTimestamp = 1000000000;
  const struct {
    const char* text;
    bool refused;
    int32_t stored;
  } cases[] = {{"2040/01/01 00:00", true, 1000000000},
               {"2031/02/30 10:00", true, 1000000000},
               {"1901/12/13 20:45", true, 1000000000},
               {"no date", true, 1000000000},
               {"2038/01/19 03:14", false, 2147483640},
               {"2031/2/3 4:05", false, 1927857900}};
  for (const auto& c : cases) {
    PreferencesWindow& window = OpenAt(0);
    // ChangeValue sends no event, so the text is not judged until Accept.
    ControlOf<wxTextCtrl>("Custom Timestamp")->ChangeValue(c.text);
    Shown shown;
    if (c.refused) {
      wxTEST_DIALOG(window.Accept(), AnswerBox(wxID_OK, shown));
      EXPECT_NE(shown.text.find(std::string("\"") + c.text + "\" is no date that Custom Timestamp can hold"),
                std::string::npos)
          << shown.text;
      EXPECT_TRUE(window.IsShown()) << c.text;
      // The window was opened at the first page and moves by itself to the page of the refused
      // row, so the user sees what to correct.
      EXPECT_EQ(window.ShownCategory(), 8) << c.text;  // the page of the row
    } else {
      window.Accept();
      EXPECT_FALSE(window.IsShown()) << c.text;
    }
    // The settings carry over from case to case, so the refused dates come first, while the
    // starting value still stands.
    EXPECT_EQ(settings_.customTimestamp, c.stored) << c.text;
    preferences_.reset();
  }
}

// Tab goes from the categories to the page's first control, down the page,
// and only then to Defaults, OK and Cancel.
TEST_F(PreferencesTest, TabRunsFromTheCategoriesDownThePageThenToTheButtons) {
  PreferencesWindow& window = OpenAt(8);
  // Simulated keys go to the active window, so this one is brought to the front first.
  window.Raise();
  window.Categories()->SetFocus();
  test::Pump();
  test::PressKey(window, WXK_TAB);
  test::Pump();
  EXPECT_EQ(wxWindow::FindFocus(), RowOf("Filename Mask").controls.front());
  // Jumps to the last row instead of pressing Tab through the whole page; the next stop has to be
  // the first button.
  RowOf("Keep Subfolders").controls.front()->SetFocus();
  test::Pump();
  for (const int id : {wxID_RESET, wxID_OK, wxID_CANCEL}) {
    test::PressKey(window, WXK_TAB);
    test::Pump();
    ASSERT_TRUE(wxWindow::FindFocus());
    EXPECT_EQ(wxWindow::FindFocus()->GetId(), id);
  }
}

// The keyboard alone, as the window opens from the menu: Tab leaves the
// categories for the page's rows, and Space toggles the switch it reaches.
TEST_F(PreferencesTest, TheKeyboardAloneReachesAndTogglesASwitch) {
  MainWindow& main = Open();
  const int8_t before = settings_.saveWindowPosition;
  bool toggled = false;
  test::WhenShown shown("Preferences", [&](wxWindow& window) {
    for (int tab = 0; tab < 3; ++tab) {
      test::PressKey(window, WXK_TAB);
      test::Pump(50);
    }
    auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindFocus());
    ASSERT_NE(box, nullptr) << "three Tabs reach the page's switch";
    test::PressKey(window, WXK_SPACE);
    test::Pump(50);
    toggled = box->GetValue() != (before != 0);
    test::SaveScreenshotAsShown(window, "preferences-keyboard");
    test::PressKey(window, WXK_ESCAPE);
  }, 200);
  test::Choose(main, Command::Preferences);
  ASSERT_TRUE(shown.Happened());
  EXPECT_TRUE(toggled);
}

TEST_F(PreferencesTest, RowsFollowTheirSwitchesAndSlidersFollowTheirSpinBoxes) {
  // Rows of other pages are used below although only this page was opened, which works because the
  // window builds all its pages at the start.
  PreferencesWindow& window = OpenAt(4);
  Row& rotation = RowOf("Do Image Rotation");
  EXPECT_FALSE(ControlOf<wxChoice>("Image Rotation Type")->IsEnabled());
  rotation.At<wxCheckBox>()->SetValue(true);
  // SetValue does not tell the window anything, so the call that follows a user's click is made
  // directly.
  window.RowChanged(rotation);
  EXPECT_TRUE(ControlOf<wxChoice>("Image Rotation Type")->IsEnabled());
  EXPECT_TRUE(ControlOf<wxSlider>("Image Rotation", 0, "Transform")->IsEnabled());

  Row& watermark = RowOf("Do Watermark");
  // Entry 1 shows the text panel, 2 the image panel and 0 neither. Ending with 0 checks that a
  // panel once shown is hidden again.
  for (const auto& [choice, text, image] : {std::tuple{1, true, false}, {2, false, true}, {0, false, false}}) {
    watermark.At<wxChoice>()->SetSelection(choice);
    window.RowChanged(watermark);
    EXPECT_EQ(window.Panel("text")->IsShown(), text);
    EXPECT_EQ(window.Panel("image")->IsShown(), image);
  }
  Row& raw = RowOf("RAW Load As");
  // The size fields apply to entry 1 and tone mapping to entry 5; entry 3 uses neither, so both
  // must be disabled again.
  for (const auto& [choice, sizes, tones] : {std::tuple{1, true, false}, {5, false, true}, {3, false, false}}) {
    raw.At<wxChoice>()->SetSelection(choice);
    window.RowChanged(raw);
    EXPECT_EQ(ControlOf<wxTextCtrl>("RAW Header Size")->IsEnabled(), sizes);
    EXPECT_EQ(ControlOf<wxChoice>("RAW Tone Mapping")->IsEnabled(), tones);
  }

  // Brightness: the track bar runs from 0 to 200 for -100 to 100.
  auto* track = ControlOf<wxSlider>("Image Brightness");
  // The number is the track position minus 100: the default brightness 0 stands at 100, and
  // position 200 gives 100.
  EXPECT_EQ(track->GetValue(), 100);
  track->SetValue(200);
  wxCommandEvent moved(wxEVT_SLIDER, track->GetId());
  // An event made by hand names no sender, so the track bar is entered as the one that moved.
  moved.SetEventObject(track);
  track->ProcessWindowEvent(moved);
  EXPECT_EQ(ControlOf<wxSpinCtrl>("Image Brightness", 1)->GetValue(), 100);
  // Gamma in hundredths, shown with two decimals and kept in range.
  auto* gamma = ControlOf<wxSpinCtrlDouble>("Image Gamma", 1);
  EXPECT_EQ(FromWx(gamma->GetTextValue()), "1.00");
  // The track position is the gamma times 100, so 1.5 stands at 150. Typing 0.0 is raised to 0.01
  // at position 1, and 12.0 is lowered to 9.99 at position 999.
  for (const auto& [typed, shown, position] : {std::tuple{1.5, "1.50", 150}, {0.0, "0.01", 1}, {12.0, "9.99", 999}}) {
    gamma->SetValue(typed);
    wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, gamma->GetId(), gamma->GetValue());
    changed.SetEventObject(gamma);
    gamma->ProcessWindowEvent(changed);
    EXPECT_EQ(FromWx(gamma->GetTextValue()), shown);
    EXPECT_EQ(ControlOf<wxSlider>("Image Gamma")->GetValue(), position);
  }
}

// What is typed into a slider's box reaches the live preview as it is
// typed, the box keeping the focus, as in the other fields.
TEST_F(PreferencesTest, TypingIntoASlidersBoxFeedsThePreviewAtOnce) {
  Open();
  int previewed = 0;
  preferences_ = std::make_unique<PreferencesWindow>(*window_, session_, 3,
                                                     [&](const Settings& shown) { previewed = shown.jpgQuality; });
  preferences_->Show();
  preferences_->Raise();
  test::Pump(50);
  auto* box = ControlOf<wxSpinCtrl>("JPG Quality", 1, "Output");
  box->SetFocus();
  test::Pump(50);
  for (const int key : {int{WXK_END}, int{WXK_BACK}, int{WXK_BACK}, int{WXK_BACK}, int{'1'}, int{'0'}}) {
    test::PressKey(*box, key);
    test::Pump(20);
  }
  test::Pump(400);
  EXPECT_EQ(wxWindow::FindFocus(), box);
  EXPECT_EQ(previewed, 10);
  EXPECT_EQ(ControlOf<wxSlider>("JPG Quality", 0, "Output")->GetValue(), 10);
}

TEST_F(PreferencesTest, PickedColoursAndFontsJoinTheirListsEvenWhenCancelled) {
  PreferencesWindow& window = OpenAt(7);
  auto* colours = ControlOf<wxBitmapComboBox>("Font Color");
  EXPECT_EQ(Entries(*colours), (std::vector<std::string>{"Black", "White", "Red", "Orange", "Yellow", "Green", "Aqua",
                                                         "Blue", "Violet"}));
  EXPECT_EQ(colours->GetSelection(), 1);  // FFFFFF
  wxWindow* more = RowOf("Font Color").controls[1];
  wxColour answer(0x1A, 0x2B, 0x3C);
  // The answer is captured by reference, so changing it below changes what the next click picks.
  session_.chooseColour = [&](wxWindow*, const wxColour&) { return std::optional<wxColour>(answer); };
  test::Click(more);
  EXPECT_EQ(FromWx(colours->GetStringSelection()), "Color #1A2B3C");
  answer = *wxRED;  // listed already
  test::Click(more);
  EXPECT_EQ(FromWx(colours->GetStringSelection()), "Red");
  // Nine colours at first and one added: picking red selected the entry that was there instead of
  // adding another.
  EXPECT_EQ(colours->GetCount(), 10u);

  // Arial is an alias here: the dialog opens at the family it stands for.
  // The tenths of the picked size are dropped.
  wxFont picked(wxFontInfo(17.5).FaceName("arial").Bold());
  std::string initialFace;
  // The click opens the font dialog and returns only after it is answered, so the click itself is
  // wrapped in the macro.
  wxTEST_DIALOG(test::Click(RowOf("Font").controls[1]), FontAnswer(picked, initialFace));
  EXPECT_EQ(initialFace, InstalledFace("Arial"));
  EXPECT_NE(initialFace, "");
  EXPECT_EQ(FromWx(ControlOf<wxChoice>("Font")->GetStringSelection()), "Arial");  // the first ignoring case
  EXPECT_EQ(FromWx(ControlOf<wxTextCtrl>("Font Size")->GetValue()), "17");
  EXPECT_EQ(ControlOf<wxChoice>("Font Style")->GetSelection(), 1);  // Bold

  const std::string logo = folder_.Write("marks/logo.png", "x");
  AnswerPathDialogs({{logo}});
  // The old path leads to a folder that does not exist. The request still splits it into folder
  // and file name, so the dialog is asked for the place the setting names.
  ControlOf<wxTextCtrl>("Image", 0, "Watermark")->ChangeValue(folder_ / "gone/old.png");
  test::Click(RowOf("Image", "Watermark").controls[1]);
  EXPECT_EQ(asked_.back().title, "Select Watermark Image");
  EXPECT_EQ(asked_.back().folder, folder_ / "gone/");
  EXPECT_EQ(asked_.back().file, "old.png");
  EXPECT_TRUE(asked_.back().filter.starts_with("All Supported Files|*.jpg;*.jpeg;*.jpe;*.jif;*.png;*.bmp;*.rle;*.dib|"));
  EXPECT_EQ(FromWx(ControlOf<wxTextCtrl>("Image", 0, "Watermark")->GetValue()), logo);

  window.Hide();  // Cancel: the settings keep only the lists' additions
  EXPECT_EQ(settings_.fontColors, "000000,FFFFFF,FF0000,FF8000,FFFF00,008000,00FFFF,0000FF,8000FF,1A2B3C");
  // The picked name arial is added because it is spelled unlike Arial, although the list shows the
  // first entry that matches in any case.
  EXPECT_EQ(settings_.fonts, "Arial,Tahoma,Verdana,arial");
  EXPECT_EQ(settings_.font, "Arial");
  // Red was selected last but never accepted, so the colour in use is still white.
  EXPECT_EQ(settings_.fontColor, "FFFFFF");
}

TEST_F(PreferencesTest, ReloadRequestsAndDefaults) {
  const test::TempFolder themes;
  themes.Write("gfx/blue.zip", test::ZipArchive({{"theme.cfg", "[Theme]\r\nName = Blue\r\n"}}));
  session_.themeFolder = themes / "gfx/";
  session_.themes = ScanThemes(session_.themeFolder);
  // A theme without an archive is added by hand, to show that the list offers whatever the session
  // holds, by display name and not by file name.
  session_.themes.push_back({"handdrawn", "Hand-drawn"});
  PreferencesWindow& window = OpenAt(1);
  EXPECT_EQ(Entries(*ControlOf<wxChoice>("UI Theme")), (std::vector<std::string>{"Blue", "Hand-drawn"}));
  // Entry 4 is the Huge size, which is stored on Accept and makes the main window reload its
  // icons.
  ControlOf<wxChoice>("UI Size")->SetSelection(4);
  window.Accept();
  EXPECT_EQ(settings_.uiSize, IconSize::Huge);
  EXPECT_EQ(window.Result().reload, UiReloadRequest::IconSize);
  test::Pump(50);

  PreferencesWindow& again = OpenAt(1);
  ControlOf<wxChoice>("UI Theme")->SetSelection(0);
  Shown shown;
  // Answering No has to leave the window open with nothing reset.
  wxTEST_DIALOG(again.ResetToDefaults(), AnswerBox(wxID_NO, shown));
  EXPECT_EQ(shown.title, "Reset to Defaults");
  EXPECT_EQ(shown.parent, &again);  // the question belongs to the window that asked
  EXPECT_EQ(shown.text, "Are you sure you want to reset all your settings to the default values?");
  EXPECT_TRUE(again.IsShown());
  // Changed directly in the settings, so that the reset has a value to put back that no row of
  // this test touched.
  settings_.jpgQuality = 50;
  wxTEST_DIALOG(again.ResetToDefaults(), AnswerBox(wxID_YES, shown));
  EXPECT_EQ(settings_.jpgQuality, 95);
  // The size accepted in the first window, Huge, goes back to Large as well, yet the request
  // reported below is Theme.
  EXPECT_EQ(settings_.uiSize, IconSize::Large);
  EXPECT_TRUE(again.Result().accepted);
  EXPECT_EQ(again.Result().reload, UiReloadRequest::Theme);  // Blue differed from the default
  EXPECT_FALSE(again.IsShown());
}

}  // namespace
}  // namespace quillmark
