// The main window's input list: adding files and folders through the
// chooser, the dialogs and drops, importing and exporting list files, and
// the edit commands.
#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/clipbrd.h>
#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/stattext.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "engine/job/input_files.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "ui/dialog_keys.h"
#include "ui/bitmaps.h"
#include "ui/main/file_list.h"
#include "ui/main/main_window.h"
#include "ui/main/work_window.h"
#include "ui/message_boxes.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

// What the chooser's ShowModal returns besides wxID_CANCEL.
enum ChooserAnswer { kAddFiles = 1, kAddFolder };

// The size of one read, so that counting the lines of a large list never holds the whole file in
// memory.
constexpr size_t kCountBlock = size_t{64} << 10;

// The small window that asks whether to add files or a folder.
class InputChooser : public wxDialog {
 public:
  // Each button ends the dialog with its own answer. These are 1 and 2, which cannot be confused
  // with the toolkit's wxID_CANCEL that closing the window returns.
  InputChooser(wxWindow* owner, const WindowSession& session)
      : wxDialog(owner, wxID_ANY, ToWx(session.Text("Menu", "Select Input Files")), wxDefaultPosition,
                 wxDefaultSize, wxCAPTION | wxCLOSE_BOX) {
    SetClientSize(270, 160);
    const struct {
      ChooserAnswer answer;
      std::string_view image, labelKey;
      int x;
    } choices[] = {{kAddFiles, "InFiles", "Select Input File", 30}, {kAddFolder, "InFolder", "Select Input Folder", 160}};
    for (const auto& choice : choices) {
      auto* button = new wxBitmapButton(this, wxID_ANY, SetBitmap(session.images.buttons, choice.image),
                                        wxPoint(choice.x, 30), wxSize(80, 80));
      // The answer is captured by value, since `choice` is gone by the time a button is pressed.
      button->Bind(wxEVT_BUTTON, [this, answer = choice.answer](wxCommandEvent&) { EndModal(answer); });
      // The label is 120 wide and the button 80, so starting 20 further left centres it: for x 30
      // both have their middle at 70.
      new wxStaticText(this, wxID_ANY, ToWx(session.Text("Menu", choice.labelKey)), wxPoint(choice.x - 20, 120),
                       wxSize(120, 30), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
      if (choice.answer == kAddFiles) button->SetFocus();
    }
    // The toolkit leaves Escape to a Cancel button, which this window has not.
    CloseOnEscape(*this);
    CentreOnParent();
  }
};

// Files and folders dropped on the main window.
class DropTarget : public wxFileDropTarget {
 public:
  // The target keeps a reference only; the window owns the target once AcceptDrops has set it, so
  // the window is there for as long as drops arrive.
  explicit DropTarget(MainWindow& window) : window_(window) {}

  bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
    std::vector<std::string> paths;
    for (const wxString& name : names) paths.push_back(FromWx(name));
    window_.HandleDroppedFiles(paths);
    return true;
  }

 private:
  MainWindow& window_;
};

// The bar's total for a list file: its lines, counted by their line ends;
// 1 for a file too large to be imported.
int32_t CountListLines(const std::string& path) {
  // Counting starts at 1 because the last line may lack a line end: "a\nb" gives 2. A file whose
  // size cannot be read or that cannot be opened also gives 1, so the total is never 0.
  std::error_code error;
  if (std::filesystem::file_size(path, error) > kMaxListBytes || error) return 1;
  std::ifstream file(path, std::ios::binary);
  std::vector<char> block(kCountBlock);
  int64_t lines = 1;
  // The last block is usually short, which makes read() fail although it delivered bytes; the test
  // of gcount() lets that block be counted before the loop ends.
  while (file.read(block.data(), static_cast<std::streamsize>(block.size())) || file.gcount() > 0) {
    lines += std::count(block.data(), block.data() + file.gcount(), '\n');
  }
  return static_cast<int32_t>(std::min<int64_t>(lines, INT32_MAX));
}

}  // namespace

// The window takes ownership of the target and deletes it.
void MainWindow::AcceptDrops() { SetDropTarget(new DropTarget(*this)); }

std::string MainWindow::ListFileFilter() const {
  return session_.Text("Dialog", "Text Files") + "|*.txt;*.lst|" + session_.Text("Dialog", "All Files") +
         " (*.*)|*.*";
}

// The last step of each way of adding files: dialogs, drops, folders and list files. The rows must
// be appended before Sync, which reads their number anew and clears the selection. An output
// folder already entered is left alone; an empty one is filled from `base` or, when that is empty
// too, from the folder of the first added file.
void MainWindow::ShowAddedInputFiles(const std::vector<std::string>& paths, const std::string& base) {
  if (paths.empty()) return;
  rows_.Append(paths);
  fileList_->Sync();
  UpdateUndo();
  UpdatePreview();
  if (!outputFolders_->GetValue().empty()) return;
  RememberFolderAndShow(base.empty() ? std::string(FolderPart(paths.front())) : base);
}

// Collects the files that were really added in `events` and shows them in one go, so the list is
// synchronised once rather than for every file.
void MainWindow::AddInputFiles(const std::vector<std::string>& paths) {
  WindowEvents events;
  for (const std::string& path : paths) AddInputFile(session_.job.inputs, path, events);
  ShowAddedInputFiles(events.TakeAdded(), session_.job.inputs.importBase);
}

// The chooser is destroyed at the end of the inner block, before the next dialog opens. Closing it
// matches neither answer, and only the focus is set.
void MainWindow::ShowAddInputChooser() {
  int answer = wxID_CANCEL;
  {
    InputChooser chooser(this, session_);
    answer = chooser.ShowModal();
  }
  if (answer == kAddFiles) AddFilesFromDialog();
  if (answer == kAddFolder) AddFolderFromDialog();
  SetFocus();
}

// Returns whether the list has grown, not whether files were chosen. A cancelled dialog gives no
// paths, and then the remembered file and folder stay as they were.
bool MainWindow::AddFilesFromDialog() {
  Settings& settings = session_.settings;
  const std::string folder =
      settings.inputFilesFolder.empty() ? std::string(FolderPart(session_.inputFile)) : settings.inputFilesFolder;
  const PathDialogRequest request{
      PathDialogKind::OpenFiles, session_.Text("Dialog", "Select Input Files"), folder,
      std::string(FileNamePart(session_.inputFile)),
      OpenFileFilter(session_.registry, session_.job.inputs.acceptedExtensions,
                     session_.Text("Dialog", "All Supported Files"), session_.Text("Dialog", "All Files"))};
  const std::vector<std::string> chosen = session_.choosePaths(this, request);
  const size_t before = fileList_->Count();
  AddInputFiles(chosen);
  if (!chosen.empty()) {
    session_.inputFile = chosen.back();
    settings.inputFilesFolder = FolderPart(chosen.back());
  }
  LayOut();
  return fileList_->Count() > before;
}

// The dialog starts in the first of these that is not empty: the list's import base, the
// remembered input folder, the folder of the last input file.
void MainWindow::AddFolderFromDialog() {
  std::string start = session_.job.inputs.importBase;
  if (start.empty()) start = session_.settings.inputFilesFolder;
  if (start.empty()) start = FolderPart(session_.inputFile);
  const std::vector<std::string> chosen = session_.choosePaths(
      this, {PathDialogKind::Folder, session_.Text("Dialog", "Select Input Folder"), start, {}, {}});
  if (chosen.empty() || !IsFolder(chosen.front())) return;
  const std::string folder = WithSeparator(chosen.front());
  session_.settings.inputFilesFolder = folder;
  ImportFolder(folder, 0);
}

// Folders are imported first, each taking over the count so far: if the runs for two folders
// return 3 and 5, the second starts from 3 and ends at 8. AddInputFiles then gets the whole drop,
// folder paths included.
void MainWindow::HandleDroppedFiles(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  int32_t added = 0;
  for (const std::string& path : paths) {
    if (IsFolder(path)) added = ImportFolder(WithSeparator(path), added);
  }
  AddInputFiles(paths);
}

// Collects the files in handed_ until the window is enabled, so several batches handed over
// meanwhile are added together. A call without paths still delivers those waiting, and does
// nothing when there are none.
void MainWindow::OpenHandedFiles(const std::vector<std::string>& paths) {
  handed_.insert(handed_.end(), paths.begin(), paths.end());
  if (handed_.empty()) return;
  // A modal window of the program is open: the files wait for it.
  if (!IsEnabled()) {
    handTimer_.StartOnce(300);
    return;
  }
  // The queue is emptied before the files are handled: the import of a folder runs a window of its
  // own, and a call arriving during it must not deliver the same files again.
  const std::vector<std::string> files = std::exchange(handed_, {});
  Raise();
  HandleDroppedFiles(files);
}

// Returns the running total: addedBefore plus the result of this run. The entry count is limited
// to INT32_MAX before the cast, so a huge folder cannot give a negative total. The callbacks refer
// to locals and parameters here, so they may be used only until RunListWorkWindow returns.
int32_t MainWindow::ImportFolder(const std::string& folder, int32_t addedBefore) {
  InputList& list = session_.job.inputs;
  ConversionProgress& progress = session_.progress;
  const ListWork work{kImportTexts, static_cast<int32_t>(std::min<size_t>(CountFolderEntries(folder), INT32_MAX)),
                      addedBefore,
                      [&](JobEvents& events) { ScanFolderWorker(list, folder, progress, events); },
                      [&](const std::vector<std::string>& added) { ShowAddedInputFiles(added, folder); }};
  return addedBefore + RunListWorkWindow(*this, session_.catalogue, progress, work);
}

void MainWindow::ImportListFile() {
  const std::vector<std::string> chosen = session_.choosePaths(
      this, {PathDialogKind::OpenFile, session_.Text("Dialog", "Import Input Files"),
             session_.settings.listFilesFolder, "list.txt", ListFileFilter()});
  if (chosen.empty() || !IsNonEmptyFile(chosen.front())) return;
  const std::string listFile = chosen.front();
  session_.settings.listFilesFolder = FolderPart(listFile);
  InputList& list = session_.job.inputs;
  ConversionProgress& progress = session_.progress;
  // A copy rather than a reference, because the worker is handed the list itself: all files of
  // this run are shown with the base as it stood at the start.
  const std::string base = list.importBase;
  const ListWork work{kImportTexts, CountListLines(listFile), 0,
                      [&](JobEvents& events) { ImportListWorker(list, listFile, progress, events); },
                      [&](const std::vector<std::string>& added) { ShowAddedInputFiles(added, base); }};
  RunListWorkWindow(*this, session_.catalogue, progress, work);
}

// Gives nothing both when the dialog is cancelled and when overwriting is declined, so callers
// simply stop. An existing empty file is replaced without a question.
std::optional<std::string> MainWindow::ChooseFileToWrite(const PathDialogRequest& request,
                                                         std::string_view extension) {
  const std::vector<std::string> chosen = session_.choosePaths(this, request);
  if (chosen.empty()) return std::nullopt;
  std::string path = chosen.front();
  // Must come before the overwrite question, so that it concerns the file really written: "list"
  // becomes "list.txt", and that file is the one looked for.
  if (PathExtension(FileNamePart(path)).empty()) path += extension;
  if (IsNonEmptyFile(path) &&
      !AskYesNo(session_.Text("Msg", "Ask overwrite file"), session_.Text("Msg", "Warning"), MessageIcon::Warning)) {
    return std::nullopt;
  }
  return path;
}

void MainWindow::ExportListFile() {
  if (fileList_->Count() == 0) {
    ShowWarning(session_.catalogue, session_.Text("Msg", "Empty input files"));
    return;
  }
  const std::optional<std::string> chosen =
      ChooseFileToWrite({PathDialogKind::SaveFile, session_.Text("Dialog", "Export Input Files"),
                         session_.settings.listFilesFolder, "list.txt", ListFileFilter()},
                        ".txt");
  if (!chosen) return;
  const std::string& listFile = *chosen;
  session_.settings.listFilesFolder = FolderPart(listFile);
  // This is the live list, not a copy, and the worker reads it, so the rows must not change until
  // RunListWorkWindow has returned.
  const std::vector<std::string>& rows = fileList_->Paths();
  SayWhatTheListCannotHold(rows);
  ConversionProgress& progress = session_.progress;
  const ListWork work{kExportTexts, static_cast<int32_t>(rows.size()), 0,
                      [&](JobEvents&) { ExportListWorker(rows, listFile, progress); }, {}};
  RunListWorkWindow(*this, session_.catalogue, progress, work);
}

// A list file holds one name a line: a name with a line break cannot be
// written, and the user learns which before the others are.
void MainWindow::SayWhatTheListCannotHold(const std::vector<std::string>& rows) {
  const auto left = std::ranges::count_if(rows, [](const std::string& row) { return !FitsListFile(row); });
  if (left == 0) return;
  std::string first = *std::ranges::find_if(rows, [](const std::string& row) { return !FitsListFile(row); });
  // The pair "\r\n" goes first so that it turns into one sign; replaced singly, its two characters
  // would give two.
  for (const char* lineBreak : {"\r\n", "\n", "\r"}) first = ReplaceIgnoreCase(first, lineBreak, "\u21B5");
  const std::string count = left == 1 ? "1 name holds a line break, which a list file cannot hold; it is"
                                      : std::to_string(left) +
                                            " names hold a line break, which a list file cannot hold; they are";
  ShowWarning(session_.catalogue, count + " left out of the export:\n\n" + first + (left > 1 ? "\n..." : ""));
}

// Without a selection the text is empty and the method leaves before Clear, so what the clipboard
// held is kept. The clipboard takes ownership of the data object, and it must be closed again
// before other programs can use it.
void MainWindow::CopySelectedPaths() {
  const std::string text = rows_.Text(fileList_->SelectedRows());
  if (text.empty() || !wxTheClipboard->Open()) return;
  wxTheClipboard->Clear();
  wxTheClipboard->SetData(new wxTextDataObject(ToWx(text)));
  wxTheClipboard->Close();
}

// The selection has to be read before Sync, which clears it. Remembering a deletion also gives up
// the settings kept for undoing a profile import, since only one step can be undone. When rows_
// names a row to go on with, that one is selected, so that repeated deleting needs no pointer.
void MainWindow::DeleteSelectedRows() {
  if (rows_.Count() == 0) return;
  RememberForUndo(Undoable::Delete);
  const std::optional<size_t> next = rows_.Delete(fileList_->SelectedRows());
  fileList_->Sync();
  if (next) fileList_->SelectOnly(static_cast<long>(*next));
  UpdateUndo();
}

// Takes back the last deletion or profile import. CanUndo guards the access to
// settingsBeforeImport_, which must hold a value to be moved from. Afterwards both kinds are
// forgotten, so a second call does nothing.
void MainWindow::UndoLast() {
  if (!CanUndo()) return;
  if (undoable_ == Undoable::Import) {
    session_.settings = std::move(*settingsBeforeImport_);
    SetStatusText(ToWx("The profile's import was undone"));
  } else {
    const std::vector<size_t> selected = rows_.Undo();
    // Sync comes before SelectRows: it gives the list its restored length and clears the
    // selection, which would otherwise wipe out the one just made.
    fileList_->Sync();
    fileList_->SelectRows(selected);
  }
  RememberForUndo(Undoable::None);
  UpdateUndo();
  UpdatePreview();
}

// Keeps at most one kind of step undoable by dropping what belongs to the others: Delete drops the
// saved settings, Import the deleted rows, None both.
void MainWindow::RememberForUndo(Undoable what) {
  if (what != Undoable::Delete) rows_.ForgetUndo();
  if (what != Undoable::Import) settingsBeforeImport_.reset();
  undoable_ = what;
}

// The kind alone is not enough; the rows or settings it needs must still be there.
bool MainWindow::CanUndo() const {
  return (undoable_ == Undoable::Delete && rows_.CanUndo()) ||
         (undoable_ == Undoable::Import && settingsBeforeImport_.has_value());
}

// To be called after each change of the undo state, as the menu entry does not follow it by
// itself. A window without a menu bar is left alone.
void MainWindow::UpdateUndo() {
  wxMenuBar* bar = GetMenuBar();
  if (!bar) return;
  const int id = WindowId(Command::Undo);
  bar->Enable(id, CanUndo());
  if (wxMenuItem* item = bar->FindItem(id)) {
    // First in its menu, the entry keeps the first letter as its access key.
    const bool import = undoable_ == Undoable::Import;
    // The part after the tab is the shortcut; a label set without it would take Ctrl+Z away from
    // the entry. With nothing to undo the entry reads "Undo Delete" and is disabled.
    item->SetItemLabel(ToWx(std::string(import ? "&Undo Import Profile" : "&Undo Delete") + "\tCtrl+Z"));
  }
}

void MainWindow::SelectAllRows() {
  if (fileList_->Count() > 0) fileList_->SelectAllRows();
}

}  // namespace quillmark
