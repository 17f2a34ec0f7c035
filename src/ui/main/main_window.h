#pragma once

#include <wx/bmpbndl.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/job/bucket_map.h"
#include "engine/job/job_preparation.h"
#include "ui/main/commands.h"
#include "ui/main/input_rows.h"
#include "ui/main/layout.h"
#include "ui/session.h"

class wxBitmapComboBox;
class wxListEvent;
class wxMenu;
class wxPanel;
class wxStaticText;
class wxBitmapButton;
class wxToolBar;

// The main window: the input list, the output folder and format, the large
// Convert button, menus, toolbar and status bar. Every command of its menus,
// toolbars and shortcuts goes through one handler.
namespace quillmark {

class FileList;

// The window's message for a check that stops a job; empty for a check the
// window does not run.
std::string JobCheckText(const WindowSession& session, JobCheck check, const std::string& subject);

class PreviewWindow;

// Moves the window onto the screen it is on most, shrinking it to fit.
void KeepWindowOnScreen(wxTopLevelWindow& window);

class MainWindow : public wxFrame {
 public:
  // Built hidden, at the size and place the settings keep.
  explicit MainWindow(WindowSession& session);
  // Built, filled for a new job and shown, as the window mode starts. The
  // window owns itself; it goes when it is closed.
  static MainWindow* Open(WindowSession& session);
  ~MainWindow() override;

  void NewJob();
  void RefreshOutputFolders();
  void FillOutputFormats();
  // After the preferences window stored the settings: reloads what its
  // request names and selects the output format it chose.
  void ApplySettingsToMainWindow(int outputFormatPosition, UiReloadRequest reload);
  void BuildMenus();
  void BuildToolbar();
  void BuildFolderAndFormatButtons();
  // Places every control for the current size.
  void LayOut();

  // The whole inside of the window, bars included, and setting it, in the
  // units the settings keep: pixels of a screen of 96 dots per inch (the
  // toolkit's own units on Linux, where it scales by itself).
  wxSize InnerSize() const;
  void SetInnerSize(wxSize size);
  // A place or size (from a hand-edited settings file) that would put the
  // window off the screen, or make it larger, is brought onto the screen
  // nearest to it.
  void KeepOnScreen();
  // 510 x 330, or more where the toolbar's icons or the toolkit's controls
  // need more room.
  wxSize SmallestInnerSize() const;

  // Carries out a command as its menu entry, button or shortcut would.
  void Perform(Command command);
  // Ends the window mode as Exit does, once the work in progress has ended
  // after its files in progress; the caller has told that work to stop.
  void EndOnRequest();

  // The input list. Each added file gets a row; the first one added while
  // no output folder is shown chooses it: `base` (the folder imported) or
  // else the file's own folder.
  void ShowAddedInputFiles(const std::vector<std::string>& paths, const std::string& base);
  void ShowAddInputChooser();
  // True when the dialog added a file.
  bool AddFilesFromDialog();
  void AddFolderFromDialog();
  // Imports the folders among the paths, each behind its progress window,
  // then adds the files.
  void HandleDroppedFiles(const std::vector<std::string>& paths);
  // Imports the folder (ending in "/") behind its progress window; returns
  // `addedBefore` plus the files it added, the count its status text shows.
  int32_t ImportFolder(const std::string& folder, int32_t addedBefore);
  void ImportListFile();
  void ExportListFile();
  // Writes the conversion settings as a console profile, or reads one in.
  void ExportSettingsAsProfile();
  void ImportProfile();
  void CopySelectedPaths();
  // Lists files handed from a second start as if dropped, once no window
  // of the program's own is open above this one.
  void OpenHandedFiles(const std::vector<std::string>& paths);
  void DeleteSelectedRows();
  // Brings back what the last Delete or profile import changed, once.
  void UndoLast();
  // What Undo would bring back; the other is forgotten.
  enum class Undoable { None, Delete, Import };
  void RememberForUndo(Undoable what);
  bool CanUndo() const;
  // Greys Undo when there is nothing to bring back, and names what it would.
  void UpdateUndo();
  void SelectAllRows();

  // Checks the job, prepares it and converts the list behind the
  // conversion window.
  void StartConversion();

  FileList* Files() const { return fileList_; }
  // The rows the file list shows; Files()->Sync() shows a change.
  InputRows& Rows() { return rows_; }
  PreviewWindow* Preview() const { return preview_; }
  // Shows the selected row (else the first) with the settings of this
  // moment in the preview, when it is open.
  void UpdatePreview();
  // The same with settings being edited, not yet stored.
  void UpdatePreview(const Settings& settings);
  wxBitmapComboBox* OutputFolders() const { return outputFolders_; }
  wxBitmapComboBox* OutputFormats() const { return outputFormats_; }
  wxBitmapButton* ConvertButton() const { return convertButton_; }
  wxBitmapButton* FolderButton() const { return folderButton_; }
  wxBitmapButton* FormatButton() const { return formatButton_; }
  wxMenu* ContextMenu() const { return contextMenu_.get(); }
  const MainLayout& Layout() const { return layout_; }

 private:
  struct Handler;

  void BuildControls();
  void AcceptDrops();
  void AddInputFiles(const std::vector<std::string>& paths);
  std::string ListFileFilter() const;
  // The file a save dialog chose, given `extension` when it has none;
  // nothing when the dialog was cancelled or the user would not replace the
  // file there.
  std::optional<std::string> ChooseFileToWrite(const PathDialogRequest& request, std::string_view extension);
  // The output format of the selected entry; empty without one.
  std::string SelectedOutputFormat() const;
  bool PassesConversionChecks(const PreparedJob& job);
  void ConvertPreparedJob(const JobSetup& setup);
  void ChooseOutputFolder();
  void CloseWindow();
  void OpenPreferences();
  void OpenOutputOptions();
  void ShowPreferences(int category);
  void ShowPreview();
  void FindConverter();
  void OpenManualPage();
  void WriteFeedback();
  void OpenHomepage();
  void CheckForNewVersion();
  void ShowAboutBox();
  void RememberFolderAndShow(const std::string& folder);
  void RecordWindowState();
  int BarsHeight() const;
  ControlHeights MeasureControls() const;
  wxBitmapButton* SmallButton(Command command, std::string_view iconKey, std::string_view tooltipKey,
                              wxWindow* after);
  void PutImagesOnControls();
  // A 16-pixel icon of the theme with its sharper sizes.
  wxBitmapBundle SmallIcon(std::string_view key) const;
  wxBitmap ListIcon(std::string_view key) const;
  void SayWhatTheListCannotHold(const std::vector<std::string>& rows);

  void OnCommand(wxCommandEvent& event);
  void OnSize(wxSizeEvent& event);
  void OnClose(wxCloseEvent& event);
  void OnListEvent(wxEvent& event);
  void OnListContextMenu(wxContextMenuEvent& event);
  void OnOutputFolderChosen(wxCommandEvent& event);
  void OnOutputFormatChosen(wxCommandEvent& event);

  WindowSession& session_;
  wxPanel* container_ = nullptr;
  PreviewWindow* preview_ = nullptr;  // a window of its own, made on first use
  InputRows rows_;  // what the file list shows
  Undoable undoable_ = Undoable::None;
  std::optional<Settings> settingsBeforeImport_;
  FileList* fileList_ = nullptr;
  wxStaticText* folderLabel_ = nullptr;
  wxBitmapComboBox* outputFolders_ = nullptr;
  wxBitmapButton* folderButton_ = nullptr;
  wxStaticText* formatLabel_ = nullptr;
  wxBitmapComboBox* outputFormats_ = nullptr;
  wxBitmapButton* formatButton_ = nullptr;
  wxBitmapButton* convertButton_ = nullptr;
  std::unique_ptr<wxMenu> contextMenu_;
  MainLayout layout_;
  // Copy, Delete and Select All answer their shortcuts once the file list
  // has had an event of its own.
  bool listShortcuts_ = false;
  wxTimer endTimer_;  // looks again for work in progress while the window ends
  std::vector<std::string> handed_;  // files handed over while a window was open above this one
  wxTimer handTimer_;  // opens the handed files once the window above has gone
};

}  // namespace quillmark
