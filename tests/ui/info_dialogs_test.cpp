/*
 * Drives the program's small information windows, its update check and its web commands as a user
 * would, and checks what they say and what they ask the desktop to open. The fixture swaps the
 * session's opener for one that records its targets, so no browser or mail program starts. Windows
 * that hold up the caller are handled by callbacks set up before the command is given, while
 * message boxes are answered through wxTEST_DIALOG. Values needed later are copied out of a window
 * while it is still there.
 */
#include "ui/main/info_dialogs.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>

#include <wx/settings.h>

#include <gtest/gtest.h>

#include <cmath>

#include "build_constants.h"
#include "platform/paths.h"
#include "support/http_server.h"
#include "ui/main/web_actions.h"
#include "ui/wx_text.h"
#include "main_window_fixture.h"
#include "window_support.h"

namespace quillmark {
namespace {

using test::AnswerBox;
using test::Shown;

// Every window below the given one, depth first.
template <typename Control>
std::vector<Control*> Descendants(wxWindow& window) {
  // A control is added before those below it, and siblings keep their order in the window, so
  // at(0) and at(1) in the tests depend on the layout. The cast also accepts classes derived from
  // Control.
  std::vector<Control*> found;
  for (wxWindow* child : window.GetChildren()) {
    if (auto* control = dynamic_cast<Control*>(child)) found.push_back(control);
    for (Control* deeper : Descendants<Control>(*child)) found.push_back(deeper);
  }
  return found;
}

void PressEscape(wxWindow& window) {
  // Hands the event straight to the window's handler, so it works without keyboard focus. Tests
  // that need the real key path use test::PressKey instead.
  wxKeyEvent escape(wxEVT_CHAR_HOOK);
  escape.m_keyCode = WXK_ESCAPE;
  window.GetEventHandler()->ProcessEvent(escape);
}

class InfoDialogsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    // The base goes first, so that its own set-up cannot replace the recording opener. Returning
    // true reports that the target was opened.
    MainWindowTest::SetUp();
    session_.openExternal = [this](const std::string& target) {
      opened_.push_back(target);
      return true;
    };
  }
  std::vector<std::string> opened_;
};

TEST_F(InfoDialogsTest, AboutShowsTheBannerAndOpensItsLinksWhileItStays) {
  MainWindow& window = Open();
  wxSize inner, banner;
  // Luminance runs from 0 for black to 1 for white. The absolute difference is tested, so a link
  // may be darker or lighter than its background: 0.3 on 0.9 passes, and so does 0.7 on 0.1.
  double linkLight = 0, backgroundLight = 0;
  test::WhenShown about(
      "About...",
      [&](wxWindow& dialog) {
        inner = dialog.GetClientSize();
        banner = Descendants<wxStaticBitmap>(dialog).at(0)->GetSize();
        test::SaveScreenshotAsShown(dialog, "about");
        for (wxGenericHyperlinkCtrl* link : Descendants<wxGenericHyperlinkCtrl>(dialog)) {
          const wxColour colour = link->GetNormalColour();
          EXPECT_EQ(colour, wxSystemSettings::GetColour(wxSYS_COLOUR_HOTLIGHT));
          linkLight = colour.GetLuminance();
          backgroundLight = dialog.GetBackgroundColour().GetLuminance();
          // The event goes directly to the handlers, past the control's own click code, which
          // would start a browser if nobody handled it.
          wxHyperlinkEvent click(link, link->GetId(), link->GetURL());
          link->GetEventHandler()->ProcessEvent(click);
        }
        // Checked after the links were followed and before Escape, since following a link must not
        // close the window.
        EXPECT_TRUE(dialog.IsShown());
        PressEscape(dialog);
      },
      300);
  test::Choose(window, Command::About);
  ASSERT_TRUE(about.Happened());
  EXPECT_EQ(inner, wxSize(360, 240));
  EXPECT_EQ(banner, wxSize(360, 40));
  // Links stand out from the background in a light theme and a dark one.
  EXPECT_GT(std::abs(linkLight - backgroundLight), 0.2);
  EXPECT_EQ(opened_, (std::vector<std::string>{build::kWebSite, std::string("mailto:") + build::kSupportMail}));
  EXPECT_TRUE(window.IsEnabled());
}

TEST_F(InfoDialogsTest, FindAConverterOpensThePairAndEscapeOpensNothing) {
  MainWindow& window = Open();
  test::WhenShown search(
      "Find a File Converter",
      [&](wxWindow& dialog) {
        EXPECT_FALSE(window.IsEnabled());
        test::SaveScreenshotAsShown(dialog, "find_converter");
        const std::vector<wxTextCtrl*> fields = Descendants<wxTextCtrl>(dialog);
        // Upper case and a leading dot are entered on purpose: the address expected below is built
        // from plain "bmp" and "jpg".
        fields.at(0)->ChangeValue("BMP");
        fields.at(1)->ChangeValue(".jpg");
        test::Click(dialog.FindWindow(wxID_OK));
      },
      200);
  test::Choose(window, Command::CustomConverter);
  ASSERT_TRUE(search.Happened());
  EXPECT_EQ(opened_, std::vector<std::string>{std::string(build::kFinderPage) + "bmp-jpg/"});

  const auto closeBox = [](wxWindow& dialog) { dialog.Close(); };
  // A function and a lambda have different types, so both are wrapped to share one list. Neither
  // way out may add to opened_, which still holds the one address from the search above.
  for (const auto& close : {std::function<void(wxWindow&)>(PressEscape), std::function<void(wxWindow&)>(closeBox)}) {
    test::WhenShown leave("Find a File Converter", close, 100);
    test::Choose(window, Command::CustomConverter);
    ASSERT_TRUE(leave.Happened());
  }
  EXPECT_EQ(opened_.size(), 1u);
}

// When no program opens a file or address, the user learns what could not
// be opened and where it is, for F1 (the real key) as for the menus.
TEST_F(InfoDialogsTest, AFailedOpeningSaysWhatAndWhere) {
  // Replaces the fixture's opener: the target is still recorded, but the opening is reported as
  // failed.
  session_.openExternal = [this](const std::string& target) {
    opened_.push_back(target);
    return false;
  };
  MainWindow& window = Open();
  // A real key goes to the window with the focus, so the main window is brought forward and given
  // time to get it.
  window.Raise();
  test::Pump();
  Shown shown;
  // The pump belongs inside the macro, because the message may appear only once the key is
  // processed, and it must be answered there. The extra parentheses make the key and the pump one
  // macro argument.
  wxTEST_DIALOG((test::PressKey(window, WXK_F1), test::Pump(300)), AnswerBox(wxID_OK, shown));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_TRUE(opened_[0].ends_with("quillmark.html")) << opened_[0];
  EXPECT_NE(shown.text.find("No program could be started to open " + opened_[0] + ". Open the file by hand."),
            std::string::npos)
      << shown.text;
  const struct {
    Command command;
    std::string said;
  } cases[] = {{Command::VisitHomepage, std::string("No web browser could be started to open ") + build::kWebSite},
               {Command::SendFeedback, std::string("No mail program could be started. Write to ") +
                                           build::kSupportMail + " by hand."}};
  for (const auto& c : cases) {
    wxTEST_DIALOG(test::Choose(window, c.command), AnswerBox(wxID_OK, shown));
    EXPECT_NE(shown.text.find(c.said), std::string::npos) << shown.text;
    EXPECT_EQ(shown.parent, &window);
  }
}

TEST_F(InfoDialogsTest, UninstallOpensItsPageOnlyWhenAsked) {
  enum class Answer { Next, Return, Close, Escape };
  // Next opens the page only with the box ticked, and Return counts as Next. Close and Escape open
  // nothing even when it is ticked.
  const struct {
    bool ticked;
    Answer answer;
    size_t opened;
  } cases[] = {{true, Answer::Next, 1},  {false, Answer::Next, 0},  {true, Answer::Return, 1},
               {true, Answer::Close, 0}, {true, Answer::Escape, 0}};
  for (const auto& c : cases) {
    opened_.clear();
    test::WhenShown answer(
        "Uninstall",
        [&](wxWindow& dialog) {
          if (c.ticked && c.answer == Answer::Next) test::SaveScreenshotAsShown(dialog, "uninstall");
          Descendants<wxCheckBox>(dialog).at(0)->SetValue(c.ticked);
          switch (c.answer) {
            case Answer::Next:
              test::Click(Descendants<wxButton>(dialog).at(0));
              break;
            case Answer::Return:
              test::PressKey(dialog, WXK_RETURN);
              break;
            case Answer::Close:
              dialog.Close();
              break;
            case Answer::Escape:
              test::PressKey(dialog, WXK_ESCAPE);
              break;
          }
        },
        100);
    // A key that did nothing leaves the window to be closed after a while.
    test::WhenShown stillOpen("Uninstall", [](wxWindow& dialog) { dialog.Close(); }, 3000);
    ShowUninstallWindow(session_);
    ASSERT_TRUE(answer.Happened());
    EXPECT_FALSE(stillOpen.Happened()) << static_cast<int>(c.answer);
    EXPECT_EQ(opened_.size(), c.opened);
    // With nothing opened the list is empty, and its first element must not be read.
    if (c.opened) {
      EXPECT_EQ(opened_[0], build::kUninstallPage);
    }
  }
}

TEST_F(InfoDialogsTest, TheUpdateCheckSaysWhatTheServerHolds) {
  // The rows turn on the number at the start of the body: 291 and " 300abc" are offered as new,
  // while 290, 100 and "2.9.1", which starts with 2, are not. An empty body is an error. Of the
  // two offers, only the one answered with Yes opens something.
  const struct {
    std::string body;
    int answer;
    const char* title;
    size_t opened;
  } cases[] = {{"291", wxID_YES, "New Update", 1},  {" 300abc", wxID_NO, "New Update", 0},
               {"290", wxID_OK, "No Update", 0},    {"2.9.1", wxID_OK, "No Update", 0},
               {"100", wxID_OK, "No Update", 0},    {"", wxID_OK, "Error", 0}};
  for (const auto& c : cases) {
    opened_.clear();
    // A new server for each row, gone at the end of the turn. The reply gives no length, so under
    // HTTP/1.0 the body ends where the connection closes.
    const test::LocalServer server([&](int connection) { test::SendText(connection, "HTTP/1.0 200 OK\r\n\r\n" + c.body); });
    session_.updateAddress = server.Address("/files/quillmark.dat");
    Shown shown;
    wxTEST_DIALOG(CheckForUpdate(session_), AnswerBox(c.answer, shown));
    EXPECT_EQ(shown.title, c.title) << c.body;
    EXPECT_EQ(opened_.size(), c.opened) << c.body;
  }
  Shown shown;
  // Nothing listens on this port, so the connection itself fails, unlike the empty reply above,
  // which did arrive.
  session_.updateAddress = "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/files/quillmark.dat";
  wxTEST_DIALOG(CheckForUpdate(session_), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(shown.text, "Internet connection problems!");
}

TEST_F(InfoDialogsTest, TheScheduledQuestionComesWhenItsPeriodHasPassed) {
  const int64_t now = 1'800'000'000;
  settings_.updateRange = UpdateRange::EveryDay;
  // A day has 86,400 seconds, so the last check lies one second more than a day back. Present-day
  // values of this size still fit the 32-bit field, whose limit is 2,147,483,647.
  settings_.updateDate = static_cast<int32_t>(now - 86'401);
  Shown shown;
  wxTEST_DIALOG(ScheduledUpdateCheck(session_, now), AnswerBox(wxID_NO, shown));
  EXPECT_EQ(shown.title, "Check for Updates");
  EXPECT_EQ(shown.text, "Do you want to check for updates?");
  // Answering No also restarts the period, so the question does not return at once.
  EXPECT_EQ(settings_.updateDate, now);
  // Exactly one period after the stored date is not yet past it. Had the check gone ahead, the
  // date would have moved to now + 86,400.
  ScheduledUpdateCheck(session_, now + 86'400);  // the boundary second: no question
  EXPECT_EQ(settings_.updateDate, now);
}

TEST_F(InfoDialogsTest, TheWebCommandsOpenTheManualTheMailAndTheHomepage) {
  MainWindow& window = Open();
  for (const Command command : {Command::Manual, Command::SendFeedback, Command::VisitHomepage}) test::Choose(window, command);
  // One comparison covers the targets and their order, and shows that no command opened anything
  // more.
  EXPECT_EQ(opened_, (std::vector<std::string>{ProgramFolder() + "quillmark.html",
                                               std::string("mailto:") + build::kSupportMail +
                                                   "?subject=Quillmark 2.9 Feedback",
                                               build::kWebSite}));
}

}  // namespace
}  // namespace quillmark
