// The Convert command: the checks of the job, its preparation and the run
// behind the conversion window.
#include <wx/bmpcbox.h>
#include <wx/statusbr.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <chrono>

#include "engine/job/job_runner.h"
#include "engine/settings/product.h"
#include "platform/text.h"
#include "ui/bitmaps.h"
#include "ui/main/file_list.h"
#include "ui/main/main_window.h"
#include "ui/main/output_folders.h"
#include "ui/main/work_window.h"
#include "ui/message_boxes.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

// The side in pixels of the failure mark; FileList builds its icon list with its own kIconSide,
// also 16, so the two sizes have to change together.
constexpr int kMarkSide = 16;

struct CheckMessage {
  JobCheck check;
  std::string_view key;  // group Msg, "%s1%" for the check's subject
  bool stopsConversion;  // the status bar says so; the watermark checks leave "Preparing..."
};

// JobCheckText and PassesConversionChecks search this table by check, so the order of the rows is
// free. Each check may stand here only once: PassesConversionChecks goes on after a match and
// would warn twice for a repeated row.
constexpr CheckMessage kCheckMessages[] = {
    {JobCheck::EmptyInputList, "Empty input files", true},
    {JobCheck::EmptyOutputFolder, "Empty output folder", true},
    {JobCheck::OutputFolder, "Invalid output folder", true},
    {JobCheck::Width, "Invalid width", true},
    {JobCheck::Height, "Invalid height", true},
    {JobCheck::WatermarkFont, "Invalid watermark font", false},
    {JobCheck::EmptyWatermarkImage, "Empty watermark image", false},
    {JobCheck::WatermarkImage, "Invalid watermark image", false},
    {JobCheck::Conversion, "Invalid conversion type", true},
};

}  // namespace

// Reads the typed folder into the session, lets PrepareJob check and complete the job, then runs
// it. The folder enters the recent list only after the checks have passed, so a rejected one is
// not remembered.
void MainWindow::StartConversion() {
  session_.outputFolder = Trim(FromWx(outputFolders_->GetValue()));
  SetStatusText(ToWx(session_.Text("General", "Preparing")));
  JobRequest request;
  request.origin = JobOrigin::Window;
  request.outputFolder = session_.outputFolder;
  request.conversion = SelectedOutputFormat();
  request.listedFiles = session_.job.inputs.files.Size();
  const PreparedJob job = PrepareJob(session_.settings, session_.registry, session_.edition, request);
  // The prepared folder replaces the typed one, so the recent list gets the form the job uses. An
  // empty one leaves the typed text in place.
  if (!job.setup.outputFolder.empty()) session_.outputFolder = job.setup.outputFolder;
  if (!PassesConversionChecks(job)) return;
  if (RememberOutputFolder(session_.settings.recentOutFolders, session_.outputFolder,
                           session_.settings.outFoldersNumber)) {
    RefreshOutputFolders();
  }
  ConvertPreparedJob(job.setup);
  // Comes after the run, so the line about the new folder is added to the text the status bar
  // shows by then.
  if (!job.madeOutputFolder.empty()) {
    SetStatusText(GetStatusBar()->GetStatusText() + ". " + ToWx(MadeOutputFolderLine(job.madeOutputFolder)));
  }
}

// A check without a row in the table gives an empty text.
std::string JobCheckText(const WindowSession& session, JobCheck check, const std::string& subject) {
  for (const CheckMessage& message : kCheckMessages) {
    if (message.check == check) return FillPlaceholders(session.Text("Msg", message.key), subject);
  }
  return {};
}

namespace {

// Whether a window of the program has the keyboard: the user is in front
// of it.
bool ProgramIsActive() {
  return std::ranges::any_of(wxTopLevelWindows, [](wxWindow* window) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    return top && top->IsShown() && top->IsActive();
  });
}

}  // namespace

bool MainWindow::PassesConversionChecks(const PreparedJob& job) {
  if (job.Ready()) return true;
  for (const CheckMessage& message : kCheckMessages) {
    if (message.check != job.failed) continue;
    if (message.stopsConversion) SetStatusText(ToWx(session_.Text("Msg", "Conversion is not complete")));
    ShowWarning(session_.catalogue, JobCheckText(session_, job.failed, job.subject));
  }
  return false;
}

// The marks of the previous run go first, so that none of them shows while the new run is under
// way. Both callbacks hold locals such as `started` by reference and must not be called after this
// method returns.
void MainWindow::ConvertPreparedJob(const JobSetup& setup) {
  JobState& state = session_.job;
  fileList_->MarkFailures({}, wxNullBitmap);
  const auto started = std::chrono::steady_clock::now();
  ConversionResult result = RunConversionWindow(
      *this, session_.catalogue, session_.progress, static_cast<int32_t>(state.inputs.files.Size()),
      [&](JobEvents& events) {
        RunConversionJob(session_.settings, setup, state.inputs, session_.registry, state.masks, session_.progress,
                         events);
      },
      [&](const std::string& title, const std::string& text) {
        // Told only to a user who is away from the program, after a wait.
        if (ProgramIsActive() || std::chrono::steady_clock::now() - started < session_.notifyAfter) return;
        session_.notify(title, text);
        RequestUserAttention();
      });
  // A run that reports no last file leaves the earlier one in place, which the file and folder
  // dialogs start from.
  if (!result.lastFile.empty()) session_.inputFile = result.lastFile;
  // The reasons are moved into the list, so result.failures must not be read after this. Without
  // failures the map is empty and the list drops its icon column.
  fileList_->MarkFailures(std::move(result.failures), SetBitmap(session_.images.iconsA, "Error", kMarkSide));
  fileList_->SetFocus();
}

}  // namespace quillmark
