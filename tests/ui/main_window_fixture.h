#pragma once

#include <wx/app.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/main/main_window.h"
#include "window_support.h"

// The main window of a fresh session with default settings, opened by the
// test, with the path dialogs answered by the test.
namespace quillmark {

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ApplyDefaultSettings(settings_, false, edition_, DesktopSize{1280, 1024});
    settings_.x = 40;
    settings_.y = 30;
    session_.themeFolder = std::string(QUILLMARK_BIN) + "/gfx/";
    session_.LoadImages();
  }
  void TearDown() override {
    if (window_) window_->Destroy();
    // The toolkit deletes a closed window when it is next idle: here, while
    // the test that watches it is still alive.
    wxTheApp->ProcessIdle();
    test::Pump(10);
    EXPECT_EQ(window_, nullptr);
  }
  MainWindow& Open() {
    window_ = MainWindow::Open(session_);
    window_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == window_) window_ = nullptr;
      event.Skip();
    });
    test::Pump();
    return *window_;
  }

  // The path dialogs answer in turn, with nothing once the answers are
  // used up; what they were asked is kept.
  void AnswerPathDialogs(std::vector<std::vector<std::string>> answers) {
    answers_ = std::move(answers);
    session_.choosePaths = [this](wxWindow*, const PathDialogRequest& request) {
      asked_.push_back(request);
      if (answers_.empty()) return std::vector<std::string>{};
      std::vector<std::string> answer = std::move(answers_.front());
      answers_.erase(answers_.begin());
      return answer;
    };
  }

  Settings settings_;
  JobState job_;
  const Edition edition_;
  WindowSession session_{settings_, job_, edition_};
  MainWindow* window_ = nullptr;
  std::vector<std::vector<std::string>> answers_;
  std::vector<PathDialogRequest> asked_;
};

}  // namespace quillmark
