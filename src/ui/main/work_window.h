#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/job/job_events.h"
#include "engine/job/progress.h"
#include "resources/catalogue.h"

class wxEventLoopBase;
class wxFrame;

// The windows that imports, exports and conversions run behind: the worker
// on a thread of its own, the window reading its progress every 15 ms, the
// other windows disabled until it closes. Closing the window asks whether
// to stop, with the worker held still while the question is open.
namespace quillmark {

// The files of a conversion whose outcome is known (written, failed or
// skipped), in list order, and the last of them.
struct DoneFiles {
  int32_t count = 0;
  std::string last;
};

// What a worker tells the window, kept until the window's thread takes it.
class WindowEvents : public JobEvents {
 public:
  void FileAdded(const std::string& path) override;
  void FileDone(const FileOutcome& outcome) override;

  std::vector<std::string> TakeAdded();
  // The files that failed, with their reasons.
  std::unordered_map<std::string, std::string> TakeFailures();
  DoneFiles Done();

 private:
  std::mutex lock_;
  std::vector<std::string> added_;
  std::unordered_map<std::string, std::string> failures_;
  DoneFiles done_;
};


class WorkWindow : public wxDialog {
 public:
  // Shows the window and handles events until the window is done; the
  // worker was started before.
  void Run();
  // The program is asked to end: the window goes as soon as its worker,
  // already told to stop, has ended, without waiting for OK.
  void EndWhenDone() { endWhenDone_ = true; }

 protected:
  WorkWindow(wxWindow* owner, const wxString& title, wxSize inner, ConversionProgress& progress,
             std::string question, std::string questionTitle);
  ~WorkWindow() override;

  // Every 15 ms, and whenever the window has nothing else to do (a worker
  // that returns wakes it); never while the stop question is open.
  virtual void Poll() = 0;
  // Shows the progress as it stands, now: before the stop question, with
  // the worker still.
  virtual void ShowNow() { Poll(); }
  // A close request after the worker has ended.
  virtual void CloseAfterEnd() {}
  // Lets Run return.
  void Finish();
  bool StopAsked() const { return stopAsked_; }
  // What the controls are placed on.
  wxWindow* Surface() const { return surface_; }

  ConversionProgress& progress_;

 private:
  void OnClose(wxCloseEvent& event);
  void PollUnlessAsking();

  wxWindow* surface_;
  std::string question_;
  std::string questionTitle_;
  wxTimer timer_;
  wxEventLoopBase* loop_ = nullptr;
  bool asking_ = false;
  bool stopAsked_ = false;
  bool endWhenDone_ = false;
};

// Catalogue keys of an import or an export window.
struct ListWorkTexts {
  std::string_view title;     // group Dialog
  std::string_view question;  // group Msg, and the rest too
  std::string_view stopped;
  std::string_view complete;  // with %s1% for the result count
};
inline constexpr ListWorkTexts kImportTexts{"Import Progress", "Ask break import", "Import is not complete",
                                            "Import complete"};
inline constexpr ListWorkTexts kExportTexts{"Export Progress", "Ask break export", "Export is not complete",
                                            "Export complete"};

// An import or an export of the input list.
struct ListWork {
  const ListWorkTexts& texts;
  int32_t total = 0;  // the bar's range
  // Shown as the result count: what earlier steps of the same command
  // counted, plus what this one counts.
  int32_t resultBefore = 0;
  std::function<void(JobEvents& events)> run;
  // Takes the files added since it was last called, on the window's thread.
  std::function<void(std::vector<std::string> added)> showAdded;
};

// Runs the work behind a window with a bar; when it has ended, puts the
// stopped or completion text into the owner's status bar and keeps the
// window up for 0.7 s. Returns the files added or the entries saved.
int32_t RunListWorkWindow(wxFrame& owner, const TextCatalogue& catalogue, ConversionProgress& progress,
                          const ListWork& work);

struct ConversionResult {
  std::string lastFile;  // the file converted last, or empty
  std::unordered_map<std::string, std::string> failures;
};

// Runs a conversion of `total` files behind the conversion window, which
// shows the file, the count, the time left and, at the end, the result, and
// stays open until OK or its close box. The conversion starts before the
// window is built, and the owner's status bar says so. `ended` hears the
// result's title and text as the conversion ends.
using ConversionEnded = std::function<void(const std::string& title, const std::string& text)>;
ConversionResult RunConversionWindow(wxFrame& owner, const TextCatalogue& catalogue, ConversionProgress& progress,
                                     int32_t total, const std::function<void(JobEvents& events)>& run,
                                     const ConversionEnded& ended = {});

}  // namespace quillmark
