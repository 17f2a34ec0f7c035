/*
 * Checks the warning, error, information and yes-or-no boxes without a user. wxTEST_DIALOG runs
 * each call while AnswerBox answers the box with a given button and records its title, text and
 * style in a shared Shown, which the next box overwrites, so each is checked before another opens.
 */
#include "ui/message_boxes.h"

#include <wx/msgdlg.h>
#include <wx/testing.h>

#include <gtest/gtest.h>

#include "ui/wx_text.h"
#include "window_support.h"

namespace quillmark {
namespace {

using test::AnswerBox;
using test::Shown;

TEST(MessageBoxes, ShowTheirTitlesIconsAndButtons) {
  const TextCatalogue catalogue = LoadTextCatalogue();
  Shown shown;
  // The ampersand has to appear in the text as it is, not be taken for a mnemonic mark.
  wxTEST_DIALOG(ShowWarning(catalogue, "Careful & slow"), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(shown.title, "Warning");
  EXPECT_EQ(shown.text, "Careful & slow");
  EXPECT_TRUE(shown.style & wxICON_WARNING);
  EXPECT_TRUE(shown.style & wxOK);

  wxTEST_DIALOG(ShowError(catalogue, "Broken"), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(shown.title, "Error");
  EXPECT_TRUE(shown.style & wxICON_ERROR);

  wxTEST_DIALOG(ShowInfo("No Update", "Nothing new"), AnswerBox(wxID_OK, shown));
  EXPECT_EQ(shown.title, "No Update");
  EXPECT_TRUE(shown.style & wxICON_INFORMATION);

  const struct {
    int answer;
    MessageIcon icon;
    bool yes;
    long iconStyle;
  } questions[] = {{wxID_YES, MessageIcon::Question, true, wxICON_QUESTION},
                   {wxID_NO, MessageIcon::Warning, false, wxICON_WARNING},
                   {wxID_CANCEL, MessageIcon::Question, false, wxICON_QUESTION}};  // closed
  for (const auto& q : questions) {
    // Starts as the opposite of the expected answer, so a call that assigned nothing would fail.
    // Only Yes gives true; No and closing the box both give false.
    bool yes = !q.yes;
    wxTEST_DIALOG(yes = AskYesNo("Go on?", "Question", q.icon), AnswerBox(q.answer, shown));
    EXPECT_EQ(yes, q.yes) << q.answer;
    EXPECT_TRUE(shown.style & wxYES_NO);
    EXPECT_TRUE(shown.style & q.iconStyle);
  }
}

}  // namespace
}  // namespace quillmark
