#pragma once

// What the window tests of conversions and of the preview share: pictures
// listed in the main window, and the conversion window read as it ended.
#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gauge.h>
#include <wx/imagjpeg.h>
#include <wx/menu.h>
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

#include "engine/job/job.h"
#include "engine/job/job_runner.h"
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
inline void ReadAndConfirm(wxWindow& window, Seen& seen) {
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

}  // namespace quillmark
