// The window's own costs, on a display (run under xvfb-run):
//   bench_window_time import TREE   the folder import of a large tree and
//       the import of the same files from a list file, with the longest
//       time the window went without handling its events;
//   bench_window_time convert FOLDER OUTPUT ROUNDS   the same conversion
//       run as the command line runs it and through the main window's
//       Convert, alternately, with the medians of both.
#include <sys/resource.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/run.h"
#include "platform/paths.h"
#include "ui/main/file_list.h"
#include "ui/main/main_window.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration elapsed) { return std::chrono::duration<double, std::milli>(elapsed).count(); }

// The longest gap between two turns of the window's event handling.
class StallProbe {
 public:
  StallProbe() {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      const Clock::time_point now = Clock::now();
      longest_ = std::max(longest_, now - last_);
      last_ = now;
    });
  }
  void Start() {
    longest_ = {};
    last_ = Clock::now();
    timer_.Start(2);
  }
  double Stop() {
    timer_.Stop();
    return Milliseconds(longest_);
  }

 private:
  wxTimer timer_;
  Clock::time_point last_;
  Clock::duration longest_{};
};

// Presses OK as soon as the conversion window shows its result, and notes when.
class ResultWatch {
 public:
  ResultWatch() {
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
      for (wxWindow* window : wxTopLevelWindows) {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (!top || !top->IsShown() || !FromWx(top->GetTitle()).starts_with("Conversion")) continue;
        shown_ = Clock::now();
        timer_.Stop();
        if (wxWindow* ok = top->FindWindow(wxID_OK)) {
          wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
          click.SetEventObject(ok);
          ok->ProcessWindowEvent(click);
        }
      }
    });
    timer_.Start(5);
  }
  Clock::time_point Shown() const { return shown_; }

 private:
  wxTimer timer_;
  Clock::time_point shown_;
};

// Processor time of the whole program so far, all threads.
double CpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Bench {
  Settings settings;
  JobState job;
  const Edition edition;
  WindowSession session{settings, job, edition};
  MainWindow* window = nullptr;

  Bench() {
    ApplyDefaultSettings(settings, false, edition, DesktopSize{1280, 1024});
    session.themeFolder = ThemeFolder(ProgramFolder());
    session.LoadImages();
    window = MainWindow::Open(session);
  }
  ~Bench() { window->Destroy(); }

  void Import(const std::string& tree) {
    const std::string folder = tree + "/";
    StallProbe probe;
    probe.Start();
    const Clock::time_point start = Clock::now();
    window->ImportFolder(folder, 0);
    const double folderTime = Milliseconds(Clock::now() - start);
    const double folderStall = probe.Stop();
    const size_t files = window->Files()->Count();

    // A list left by an earlier run would make the export ask whether to replace it.
    const std::string list = tree + ".txt";
    std::filesystem::remove(list);
    session.choosePaths = [&](wxWindow*, const PathDialogRequest&) { return std::vector<std::string>{list}; };
    window->ExportListFile();
    window->NewJob();
    probe.Start();
    const Clock::time_point listStart = Clock::now();
    window->ImportListFile();
    const double listTime = Milliseconds(Clock::now() - listStart);
    const double listStall = probe.Stop();
    std::printf("%zu files: folder import %.0f ms (window idle at most %.0f ms), list import %.0f ms (%.0f ms);"
                " each includes the 700 ms the finished window stays\n",
                files, folderTime, folderStall, listTime, listStall);
    probe.Start();
    const Clock::time_point deleteStart = Clock::now();
    window->SelectAllRows();
    window->DeleteSelectedRows();
    const double deleteTime = Milliseconds(Clock::now() - deleteStart);
    std::printf("select all and delete of %zu rows: %.0f ms (window idle at most %.0f ms)\n", files, deleteTime,
                probe.Stop());
  }

  void Convert(const std::string& folder, const std::string& output, int rounds) {
    std::vector<double> console, windowed, consoleCpu, windowCpu;
    const TextCatalogue catalogue = LoadTextCatalogue();
    RunFlags quiet;
    quiet.quiet = true;
    // Each writes into a folder of its own, replacing its outputs of the
    // round before, as a rerun does.
    for (const char* folder : {"/console", "/window"}) CreateFolder(output + folder);
    for (int round = 0; round < rounds; ++round) {
      JobRequest request;
      request.input = folder;
      request.outputFolder = output + "/console";
      request.baseFolder = RelativePathBase();
      JobState consoleJob;
      ResetJobState(consoleJob, session.registry, edition);
      const Clock::time_point start = Clock::now();
      const double cpuStart = CpuMilliseconds();
      RunCommandLineJob(settings, consoleJob, session.registry, edition, catalogue, request, quiet);
      console.push_back(Milliseconds(Clock::now() - start));
      consoleCpu.push_back(CpuMilliseconds() - cpuStart);

      window->NewJob();
      window->ImportFolder(folder + "/", 0);
      session.outputFolder = output + "/window/";
      settings.recentOutFolders = session.outputFolder;
      window->RefreshOutputFolders();
      ResultWatch watch;
      const Clock::time_point windowStart = Clock::now();
      const double windowCpuStart = CpuMilliseconds();
      window->Perform(Command::Convert);
      windowed.push_back(Milliseconds(watch.Shown() - windowStart));
      windowCpu.push_back(CpuMilliseconds() - windowCpuStart);
    }
    const double consoleMedian = Median(console), windowMedian = Median(windowed);
    std::printf(
        "engine as the command line calls it %.0f ms, window %.0f ms (%.3f x); processor time %.0f and %.0f ms;"
        " medians of %d rounds\n",
        consoleMedian, windowMedian, windowMedian / consoleMedian, Median(consoleCpu), Median(windowCpu),
                rounds);
  }
};

}  // namespace
}  // namespace quillmark

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool import = arguments.size() == 2 && arguments[0] == "import";
  const bool convert = arguments.size() == 4 && arguments[0] == "convert";
  if (!import && !convert) {
    std::fputs("usage: bench_window_time import TREE | convert FOLDER OUTPUT ROUNDS\n", stderr);
    return 2;
  }
  wxApp::SetInstance(new wxApp());
  int count = 1;
  if (!wxEntryStart(count, argv)) return 1;
  {
    quillmark::Bench bench;
    if (import) bench.Import(arguments[1]);
    if (convert) bench.Convert(arguments[1], arguments[2], std::stoi(arguments[3]));
  }
  wxEntryCleanup();
  return 0;
}
