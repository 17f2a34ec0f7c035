#include "ui/main/work_window.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/dcscreen.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>

#include "engine/settings/product.h"
#include "platform/text.h"
#include "platform/worker_thread.h"
#include "ui/main/progress_texts.h"
#include "ui/message_boxes.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

constexpr int kPollMilliseconds = 15;
constexpr int kLingerMilliseconds = 700;
constexpr std::chrono::milliseconds kRedrawInterval{100};
constexpr int kWindowWidth = 300;
constexpr int kMargin = 10;
constexpr int kSlotHeight = 20;
constexpr int kButtonWidth = 80;
// What a window manager's title bar takes besides the title: the icon, the
// buttons and their gaps.
constexpr int kTitleBarRoom = 100;

// A smooth bar in a slot `width` x 20 whose values beyond its range show it
// full. The toolkit's bar is a thin line drawn at the foot of its area: it
// gets the height it asks for, in the middle of the slot.
class Bar {
 public:
  Bar(wxWindow* parent, wxPoint slot, int32_t range, int width = kWindowWidth - 2 * kMargin)
      : range_(std::max(range, 1)),
        width_(width),
        gauge_(new wxGauge(parent, wxID_ANY, range_, slot, wxDefaultSize, wxGA_HORIZONTAL | wxGA_SMOOTH)) {
    MoveTo(slot);
  }
  void Show(int32_t value) { gauge_->SetValue(std::clamp(value, 0, range_)); }
  void MoveTo(wxPoint slot) {
    const int height = std::clamp(gauge_->GetBestSize().y, 1, kSlotHeight);
    gauge_->SetSize(slot.x, slot.y + (kSlotHeight - height) / 2, width_, height);
  }
  wxGauge* Control() const { return gauge_; }

 private:
  int32_t range_;
  int width_;
  wxGauge* gauge_;
};

// As wide as the longest of the titles needs on a window manager's title
// bar, in the bold system font title bars mostly use, and no narrower than
// the usual width.
int WidthForTitles(std::initializer_list<std::string> titles) {
  wxScreenDC screen;
  screen.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());
  int widest = 0;
  for (const std::string& title : titles) widest = std::max(widest, screen.GetTextExtent(ToWx(title)).x);
  return std::max(kWindowWidth, widest + kTitleBarRoom);
}

// "(index/total)", as the conversion window's title ends.
std::string ProgressCount(const TextCatalogue& catalogue, int32_t index, int32_t total) {
  return FillPlaceholders(LookupText(catalogue, "Msg", "Progress"), std::to_string(index), std::to_string(total));
}

// Wide enough for the longest title the conversion window shows: its
// progress and its results at the full count.
int ConversionWindowWidth(const TextCatalogue& catalogue, int32_t total) {
  const std::string count = " " + ProgressCount(catalogue, total, total);
  return WidthForTitles({LookupText(catalogue, "Dialog", "Convert Progress") + count,
                         LookupText(catalogue, "Msg", "Conversion complete") + count,
                         LookupText(catalogue, "Msg", "Conversion is not complete") + count});
}

class ListWorkWindow : public WorkWindow {
 public:
  ListWorkWindow(wxFrame& owner, const TextCatalogue& catalogue, ConversionProgress& progress, const ListWork& work,
                 WindowEvents& events)
      : WorkWindow(&owner, ToWx(LookupText(catalogue, "Dialog", work.texts.title)), wxSize(kWindowWidth, 40), progress,
                   LookupText(catalogue, "Msg", work.texts.question), LookupText(catalogue, "Msg", "Warning")),
        owner_(owner),
        catalogue_(catalogue),
        work_(work),
        events_(events),
        bar_(Surface(), wxPoint(kMargin, kMargin), work.total),
        linger_(this) {
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Finish(); }, linger_.GetId());
  }

  int32_t Result() const { return result_; }

 private:
  void Poll() override {
    // Polling goes on while the full bar lingers; without this check each poll would handle the
    // end again and restart linger_.
    if (finished_) return;
    int32_t index = 0;
    bool ended = false;
    {
      // The lock covers only the copying, so the worker does not wait while the window draws or
      // showAdded runs.
      const std::lock_guard guard(progress_.lock);
      index = progress_.currentIndex;
      ended = progress_.ended;
      result_ = progress_.added;
    }
    // Read after the state: a worker that has ended has told every file.
    if (work_.showAdded) work_.showAdded(events_.TakeAdded());
    if (!ended) {
      if (index > shown_) bar_.Show(shown_ = index);
      return;
    }
    // The text counts the whole command, while Result gives this step alone: with resultBefore 12
    // and 5 added, the status bar says 17 and the caller gets 5.
    const std::string text =
        StopAsked() ? LookupText(catalogue_, "Msg", work_.texts.stopped)
                    : FillPlaceholders(LookupText(catalogue_, "Msg", work_.texts.complete),
                                       std::to_string(work_.resultBefore + result_));
    owner_.SetStatusText(ToWx(text));
    // After a stop the bar stays where the work broke off.
    if (!StopAsked()) bar_.Show(work_.total);
    finished_ = true;
    // The full bar stays in sight for a moment.
    linger_.StartOnce(kLingerMilliseconds);
  }

  wxFrame& owner_;
  const TextCatalogue& catalogue_;
  const ListWork& work_;
  WindowEvents& events_;
  Bar bar_;
  wxTimer linger_;
  int32_t shown_ = 0;
  int32_t result_ = 0;
  bool finished_ = false;
};

// Shows the files whose outcome is known, not the files the workers have
// taken, so that the count never runs ahead of the files on the disk.
class ConversionWindow : public WorkWindow {
 public:
  ConversionWindow(wxFrame& owner, const TextCatalogue& catalogue, ConversionProgress& progress, int32_t total,
                   WindowEvents& events, const ConversionEnded& ended)
      : WorkWindow(&owner, ToWx(LookupText(catalogue, "Dialog", "Convert Progress")),
                   wxSize(ConversionWindowWidth(catalogue, total), 130), progress,
                   LookupText(catalogue, "Msg", "Ask break conversion"), LookupText(catalogue, "Msg", "Warning")),
        owner_(owner),
        catalogue_(catalogue),
        events_(events),
        ended_(ended),
        total_(total),
        labelWidth_(GetClientSize().x - 2 * kMargin),
        fileLabel_(new wxStaticText(Surface(), wxID_ANY, wxEmptyString, wxPoint(kMargin, 13),
                                    wxSize(labelWidth_, kSlotHeight), wxST_NO_AUTORESIZE)),
        timeLabel_(new wxStaticText(Surface(), wxID_ANY, ToWx(TimeText(Dialog("Time Unknown"))), wxPoint(kMargin, 33),
                                    wxSize(labelWidth_, kSlotHeight), wxST_NO_AUTORESIZE)),
        bar_(Surface(), wxPoint(kMargin, 60), total + 1, labelWidth_),
        ok_(new wxButton(Surface(), wxID_OK, ToWx(Dialog("OK")),
                         wxPoint((GetClientSize().x - kButtonWidth) / 2, 95), wxSize(kButtonWidth, 25))) {
    ok_->SetDefault();
    ok_->Disable();
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Finish(); });
    if (total <= 4) {
      timeLabel_->Hide();
      bar_.MoveTo(wxPoint(kMargin, 50));
    }
    const int width = fileLabel_->GetTextExtent("abc123:\\-").x / 9;
    characterWidth_ = width > 0 ? width : 7;
    widestText_ = labelWidth_ / characterWidth_;
  }

  const std::string& LastFile() const { return lastFile_; }

 private:
  std::string Dialog(std::string_view key) const { return LookupText(catalogue_, "Dialog", key); }
  std::string Msg(std::string_view key) const { return LookupText(catalogue_, "Msg", key); }
  std::string TimeText(const std::string& time) const { return FillPlaceholders(Dialog("Time Remaining"), time); }
  std::string Count(int32_t index) const { return ProgressCount(catalogue_, index, total_); }

  void Poll() override {
    if (resultShown_) return;
    int32_t converted = 0;
    int64_t duration = 0;
    bool ended = false;
    {
      const std::lock_guard guard(progress_.lock);
      duration = progress_.lastDuration;
      converted = progress_.converted;
      ended = progress_.ended;
    }
    // Read after the state: a worker that has ended has told every file.
    const DoneFiles done = events_.Done();
    const int32_t index = done.count;
    const std::string& file = done.last;
    if (ended) {
      lastFile_ = file;
      ShowResult(index, converted);
      return;
    }
    // Texts drawn more often than the eye reads them would take time from
    // the conversion.
    const auto now = std::chrono::steady_clock::now();
    // A file passed over here is not lost: shown_ stays behind, so a later poll draws the newest
    // count. The end is handled above, without this wait.
    if (index > shown_ && now - drawn_ >= kRedrawInterval) {
      ShowFile(index, file, duration);
      drawn_ = now;
    }
  }

  void ShowNow() override {
    if (resultShown_) return;
    int64_t duration = 0;
    {
      const std::lock_guard guard(progress_.lock);
      duration = progress_.lastDuration;
    }
    const DoneFiles done = events_.Done();
    ShowFile(done.count, done.last, duration);
    drawn_ = std::chrono::steady_clock::now();
  }

  void ShowFile(int32_t index, const std::string& file, int64_t duration) {
    SetTitle(ToWx(Dialog("Convert Progress") + " " + Count(index)));
    const bool tooWide = static_cast<int64_t>(Utf8ToUtf16(file).size()) * characterWidth_ > labelWidth_;
    fileLabel_->SetLabelText(ToWx(tooWide ? ShortenMiddle(file, widestText_) : file));
    if (total_ > 4) {
      const std::string left = RemainingTime(duration, total_, index);
      if (!left.empty()) timeLabel_->SetLabelText(ToWx(TimeText(left)));
    }
    bar_.Show(index);
    shown_ = index;
  }

  void ShowResult(int32_t index, int32_t converted) {
    const std::string count = FillPlaceholders(Msg("Files converted"), std::to_string(converted), std::to_string(total_));
    const std::string title = Msg(StopAsked() ? "Conversion is not complete" : "Conversion complete");
    owner_.SetStatusText(ToWx(title));
    SetTitle(ToWx(title + " " + Count(index)));
    if (StopAsked()) {
      fileLabel_->SetLabelText(ToWx(title));
    } else {
      fileLabel_->SetLabelText(ToWx(count));
      timeLabel_->SetLabelText(ToWx(TimeText(FormatDuration(0))));
      bar_.Show(total_ + 1);
    }
    ok_->Enable();
    ok_->SetFocus();
    resultShown_ = true;
    if (ended_) ended_(title, count);
  }

  // The worker has ended by then, so the close box can do what OK does.
  void CloseAfterEnd() override { Finish(); }

  wxFrame& owner_;
  const TextCatalogue& catalogue_;
  WindowEvents& events_;
  const ConversionEnded& ended_;
  const int32_t total_;
  const int labelWidth_;
  wxStaticText* fileLabel_;
  wxStaticText* timeLabel_;
  Bar bar_;
  wxButton* ok_;
  int characterWidth_ = 7;
  int widestText_ = 40;
  int32_t shown_ = 0;
  std::chrono::steady_clock::time_point drawn_;
  bool resultShown_ = false;
  std::string lastFile_;
};

}  // namespace

void WindowEvents::FileAdded(const std::string& path) {
  const std::lock_guard guard(lock_);
  added_.push_back(path);
}

void WindowEvents::FileDone(const FileOutcome& outcome) {
  const std::lock_guard guard(lock_);
  ++done_.count;
  // Set before the outcome is looked at, so a failed or skipped file counts as done too.
  done_.last = outcome.file.inputFile;
  if (outcome.written || outcome.skipped) return;
  // Keyed by input path: if the same path fails twice, the later reason replaces the earlier one.
  failures_[outcome.file.inputFile] = outcome.reason;
}

// Gives a copy and clears nothing, so the count keeps growing through the whole conversion.
DoneFiles WindowEvents::Done() {
  const std::lock_guard guard(lock_);
  return done_;
}

// Leaves an empty list behind, so a file is handed over once, however often the window polls.
std::vector<std::string> WindowEvents::TakeAdded() {
  const std::lock_guard guard(lock_);
  return std::exchange(added_, {});
}

std::unordered_map<std::string, std::string> WindowEvents::TakeFailures() {
  const std::lock_guard guard(lock_);
  return std::exchange(failures_, {});
}

WorkWindow::WorkWindow(wxWindow* owner, const wxString& title, wxSize inner, ConversionProgress& progress,
                       std::string question, std::string questionTitle)
    : wxDialog(owner, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX),
      progress_(progress),
      // A lone control would be stretched over the whole window.
      surface_(new wxPanel(this)),
      question_(std::move(question)),
      questionTitle_(std::move(questionTitle)),
      timer_(this) {
  SetClientSize(inner);
  Bind(wxEVT_CLOSE_WINDOW, &WorkWindow::OnClose, this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollUnlessAsking(); }, timer_.GetId());
}

WorkWindow::~WorkWindow() = default;

namespace {

// Starts the worker with its progress reset; the window looks again as soon
// as the worker returns.
WorkerThread StartWorker(ConversionProgress& progress, const std::function<void()>& work) {
  // Done before the thread exists; later it could wipe out what the worker has already reported.
  progress.Reset();
  // The thread keeps its own copy of the function, but what the callers' lambdas capture by
  // reference must outlive the thread.
  return WorkerThread([work] {
    work();
    wxWakeUpIdle();
  });
}

}  // namespace

void WorkWindow::Run() {
  CentreOnParent();
  Show();
  {
    // Lives in an inner block so that the other windows are enabled again before the owner is
    // given the focus below.
    const wxWindowDisabler others(this);
    SetFocus();
    timer_.Start(kPollMilliseconds);
    Bind(wxEVT_IDLE, [this](wxIdleEvent&) { PollUnlessAsking(); });
    wxGUIEventLoop loop;
    loop_ = &loop;
    loop.Run();
    loop_ = nullptr;
    timer_.Stop();
    Hide();
  }
  if (wxWindow* owner = GetParent()) owner->SetFocus();
}

void WorkWindow::Finish() {
  // Outside Run's loop loop_ is null and this does nothing.
  if (loop_) loop_->ScheduleExit();
}

void WorkWindow::PollUnlessAsking() {
  // The question box runs an event loop of its own in which the timer keeps firing; a Poll then
  // could finish the window beneath the question.
  if (asking_) return;
  // Comes before Poll, so neither the lingering bar nor the wait for OK delays the end of the
  // program.
  if (endWhenDone_ && progress_.Ended()) {
    Finish();
    return;
  }
  Poll();
}

void WorkWindow::OnClose(wxCloseEvent& event) {
  if (event.CanVeto()) event.Veto();
  if (asking_) return;
  if (progress_.Ended()) {
    CloseAfterEnd();
    return;
  }
  asking_ = true;
  // The question shows what is on the disk, and nothing more reaches it
  // while the question is open: the files going there are done first.
  progress_.pause.Hold();
  progress_.pause.AwaitQuiet();
  ShowNow();
  const bool stop = AskYesNo(question_, questionTitle_, MessageIcon::Warning);
  asking_ = false;
  // Stopping lets the worker go only once it is told to stop.
  if (stop) {
    stopAsked_ = true;
    progress_.Stop();
  } else {
    progress_.pause.Release();
  }
}

int32_t RunListWorkWindow(wxFrame& owner, const TextCatalogue& catalogue, ConversionProgress& progress,
                          const ListWork& work) {
  // Declared first so that it is destroyed last: the worker reports into it and the window reads
  // from it.
  WindowEvents events;
  const WorkerThread worker = StartWorker(progress, [&] { work.run(events); });
  ListWorkWindow window(owner, catalogue, progress, work, events);
  window.Run();
  return window.Result();
}

ConversionResult RunConversionWindow(wxFrame& owner, const TextCatalogue& catalogue, ConversionProgress& progress,
                                     int32_t total, const std::function<void(JobEvents& events)>& run,
                                     const ConversionEnded& ended) {
  WindowEvents events;
  const WorkerThread worker = StartWorker(progress, [&] { run(events); });
  owner.SetStatusText(ToWx(LookupText(catalogue, "General", "Converting")));
  ConversionWindow window(owner, catalogue, progress, total, events, ended);
  window.Run();
  return {window.LastFile(), events.TakeFailures()};
}

}  // namespace quillmark
