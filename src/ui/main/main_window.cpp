/*
 * Builds the main window and connects its controls to the session's job and settings. Menu
 * entries, tools and buttons carry ids made from commands; OnCommand turns an id back into a
 * command and Perform runs its handler from one table. LayOut works in units of 96 dots per inch
 * and converts to screen pixels only when it places a control. Open gives the order that a start
 * needs: build, fill, show, then size again. After a change of theme or icon size the bars are
 * built anew and the size is restored later, from the event loop.
 */
#include "ui/main/preview_window.h"
#include "ui/main/access_keys.h"
#include "ui/main/main_window.h"

#include <wx/bmpbuttn.h>
#include <wx/bmpcbox.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>

#include "engine/settings/product.h"
#include "platform/path_text.h"
#include "platform/paths.h"
#include "ui/bitmaps.h"
#include "ui/main/file_list.h"
#include "ui/main/info_dialogs.h"
#include "ui/main/output_folders.h"
#include "ui/main/web_actions.h"
#include "ui/main/work_window.h"
#include "ui/native_windows.h"
#include "ui/preferences/preferences_window.h"
#include "ui/read_only_combo.h"
#include "ui/wx_text.h"

namespace quillmark {
namespace {

// Counts the menu bar, toolbar and status bar as well as the client area, in units of 96 dots per
// inch.
const wxSize kSmallestInner{510, 330};
constexpr int kMenuIconSize = 16;
constexpr int kFirstColumnWidth = 290;
// The icons of the output-format and output-folder entries.
constexpr std::string_view kFormatIcon = "New";
constexpr std::string_view kFolderIcon = "FavFolder";
// The pages the preferences window opens at.
constexpr int kGeneralCategory = 0;
constexpr int kOutputCategory = 3;

// Takes the larger of the present and the wanted height, so a bar that has not been laid out yet
// still counts with the room it will need. A bar that does not exist counts as 0.
int BarHeight(const wxWindow* bar) {
  if (!bar) return 0;
  return std::max(bar->GetSize().y, bar->GetBestSize().y);
}

// A window that lies on no display gets the area of the first one. The client area leaves out what
// the desktop keeps for itself, such as a taskbar.
wxRect ScreenAreaOf(const wxWindow& window) {
  const int display = wxDisplay::GetFromWindow(&window);
  return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
}

}  // namespace

// Nested in the class so that the table in Perform can point at private methods.
struct MainWindow::Handler {
  Command command;
  void (MainWindow::*run)();
};

// The session is kept by reference, and `rows_` refers to the job inside it, so the session must
// outlive the window. BuildControls comes before BuildFolderAndFormatButtons, whose buttons need
// the panel and the drop-downs, and SetInnerSize comes after both because it measures a label, a
// drop-down and a button.
MainWindow::MainWindow(WindowSession& session)
    : wxFrame(nullptr, wxID_ANY, ToWx(ProductTitle()), wxPoint(session.settings.x, session.settings.y),
              wxDefaultSize, wxDEFAULT_FRAME_STYLE),
      session_(session), rows_(session.job.inputs) {
  BuildMenus();
  BuildToolbar();
  CreateStatusBar(1);
  BuildControls();
  BuildFolderAndFormatButtons();
  AcceptDrops();
  SetInnerSize({session.settings.width, session.settings.height});

  // Toolbar tools send the menu event too, so these two bindings cover menus, toolbar and buttons
  // alike.
  Bind(wxEVT_MENU, &MainWindow::OnCommand, this);
  Bind(wxEVT_BUTTON, &MainWindow::OnCommand, this);
  // Bound only now because LayOut uses every control: a size event during the building would meet
  // null pointers.
  Bind(wxEVT_SIZE, &MainWindow::OnSize, this);
  Bind(wxEVT_CLOSE_WINDOW, &MainWindow::OnClose, this);
  // SetOwner gives each timer an id of its own, which keeps the two timer handlers apart.
  endTimer_.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { EndOnRequest(); }, endTimer_.GetId());
  handTimer_.SetOwner(this);
  Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OpenHandedFiles({}); }, handTimer_.GetId());
}

// The preview goes first, while its destroy handler still finds a main
// window (the toolkit destroys children only once this window is a bare
// wxWindow).
MainWindow::~MainWindow() { delete preview_; }

MainWindow* MainWindow::Open(WindowSession& session) {
  auto* window = new MainWindow(session);
  if (session.settings.isMaximized) window->Maximize();
  // RefreshOutputFolders leaves the drop-down alone when no folder is remembered, so without this
  // line it would have no entry at all.
  if (session.settings.recentOutFolders.empty()) window->outputFolders_->Append(wxEmptyString);
  window->FillOutputFormats();
  window->NewJob();
  window->Show();
  // The bars have their true heights only now.
  window->SetInnerSize({session.settings.width, session.settings.height});
  window->KeepOnScreen();
  window->LayOut();
  return window;
}

// The positions and sizes given here are provisional, since LayOut replaces them. The order of
// creation matters, though: it is the order in which Tab visits the controls.
void MainWindow::BuildControls() {
  container_ = new wxPanel(this, wxID_ANY, wxPoint(0, 0), wxDefaultSize, wxBORDER_NONE);
  // The strip below the container shows the window's own background, which
  // on Windows would be the dark grey of an empty workspace.
  SetBackgroundColour(container_->GetBackgroundColour());
  fileList_ = new FileList(container_, wxPoint(10, 10), wxSize(380, 100), rows_);
  fileList_->AppendColumn(ToWx(session_.Text("General", "Filename")), wxLIST_FORMAT_LEFT, kFirstColumnWidth);
  folderLabel_ = new wxStaticText(container_, wxID_ANY, ToWx(session_.Text("General", "Output Folder")),
                                  wxPoint(10, 115), wxSize(380, 20));
  outputFolders_ = new ReadOnlyBitmapCombo(container_, wxPoint(10, 130), wxSize(380, -1));
  formatLabel_ = new wxStaticText(container_, wxID_ANY, ToWx(session_.Text("General", "Output Format")),
                                  wxPoint(10, 155), wxSize(380, 20));
  outputFormats_ = new ReadOnlyBitmapCombo(container_, wxPoint(10, 170), wxSize(380, -1));
  convertButton_ = new wxBitmapButton(container_, WindowId(Command::Convert),
                                      SetBitmap(session_.images.buttons, "Convert"), wxPoint(400, 10),
                                      wxSize(100, 100));

  // A click or key press in the file list (not a focus change) opens its
  // shortcuts. The list's rows and header are windows of their own.
  std::vector<wxWindow*> listParts{fileList_};
  for (wxWindow* part : fileList_->GetChildren()) listParts.push_back(part);
  // Mouse and key events do not travel up to a parent window, so each part needs its own bindings.
  for (wxWindow* part : listParts) {
    part->Bind(wxEVT_LEFT_DOWN, &MainWindow::OnListEvent, this);
    part->Bind(wxEVT_RIGHT_DOWN, &MainWindow::OnListEvent, this);
    part->Bind(wxEVT_KEY_DOWN, &MainWindow::OnListEvent, this);
    part->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent&) { Perform(Command::SelectInputFiles); });
  }
  // A right-click anywhere in the list, on a row or below them, or the
  // menu key.
  fileList_->Bind(wxEVT_CONTEXT_MENU, &MainWindow::OnListContextMenu, this);
  fileList_->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
    UpdatePreview();
    event.Skip();
  });
  outputFolders_->Bind(wxEVT_COMBOBOX, &MainWindow::OnOutputFolderChosen, this);
  outputFormats_->Bind(wxEVT_COMBOBOX, &MainWindow::OnOutputFormatChosen, this);
}

// Also runs again after a change of theme, to give the entries their new icons. The texts of a
// menu are collected first, because WithAccessKeys takes all of them at once.
void MainWindow::BuildMenus() {
  const auto fillMenu = [this](wxMenu& menu, std::span<const MenuSlot> slots) {
    std::vector<std::string> texts;
    for (const MenuSlot& slot : slots) {
      if (slot) texts.push_back(slot->textKey.empty() ? std::string(slot->text) : session_.Text("Menu", slot->textKey));
    }
    const std::vector<wxString> marked = WithAccessKeys(texts);
    // Counts entries without separators, as `texts` does. For an entry, a separator and another
    // entry, the two entries take `marked[0]` and `marked[1]`, while the slots are 0 and 2.
    size_t entry = 0;
    for (const MenuSlot& slot : slots) {
      if (!slot) {
        menu.AppendSeparator();
        continue;
      }
      wxString text = marked[entry++];
      // The toolkit reads what follows the tab as the shortcut. The length is passed because a
      // string view need not end in a null character.
      if (!slot->shortcut.empty()) text += "\t" + wxString(slot->shortcut.data(), slot->shortcut.size());
      auto* item = new wxMenuItem(&menu, WindowId(slot->command), text);
      item->SetBitmap(SmallIcon(slot->iconKey));
      menu.Append(item);
    }
  };
  std::vector<std::string> titles;
  for (const MenuDefinition& definition : MainMenus()) titles.push_back(session_.Text("Menu", definition.titleKey));
  const std::vector<wxString> markedTitles = WithAccessKeys(titles);
  auto* bar = new wxMenuBar();
  for (size_t i = 0; i < MainMenus().size(); ++i) {
    auto* menu = new wxMenu();
    fillMenu(*menu, MainMenus()[i].slots);
    bar->Append(menu, markedTitles[i]);
  }
  // SetMenuBar detaches the old bar without deleting it, so it is deleted here, once the new one
  // is in place. On the first call there is none, and deleting null does nothing.
  wxMenuBar* old = GetMenuBar();
  SetMenuBar(bar);
  delete old;
  contextMenu_ = std::make_unique<wxMenu>();
  fillMenu(*contextMenu_, ListContextMenu());
  // New entries start out enabled, so the state of Undo has to be applied to them again.
  UpdateUndo();
}

void MainWindow::BuildToolbar() {
  // CreateToolBar expects a frame without a toolbar, so the old one is detached before it is
  // destroyed.
  if (wxToolBar* old = GetToolBar()) {
    SetToolBar(nullptr);
    old->Destroy();
  }
  const int side = IconPixelSize(ChoiceIndex(session_.settings.uiSize));
  wxToolBar* toolbar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT);
  toolbar->SetToolBitmapSize(FromDIP(wxSize(side, side)));
  for (const ToolSlot& slot : MainToolbar()) {
    if (!slot) {
      toolbar->AddSeparator();
      continue;
    }
    toolbar->AddTool(WindowId(slot->command), wxEmptyString,
                     IconBundle(session_.images, session_.images.iconsB, slot->iconKey, side),
                     ToWx(session_.Text("Menu", slot->tooltipKey)));
  }
  // Tools show up only after Realize, which therefore follows the last AddTool.
  toolbar->Realize();
}

// A flat icon button that Tab reaches right after the drop-down beside it.
wxBitmapButton* MainWindow::SmallButton(Command command, std::string_view iconKey, std::string_view tooltipKey,
                                        wxWindow* after) {
  auto* button = new wxBitmapButton(container_, WindowId(command),
                                    SmallIcon(iconKey), wxDefaultPosition,
                                    wxDefaultSize, wxBU_EXACTFIT | wxBORDER_NONE);
  button->SetToolTip(ToWx(session_.Text("Menu", tooltipKey)));
  // A button built again after a change of theme would otherwise come last in the Tab order.
  button->MoveAfterInTabOrder(after);
  return button;
}

// On the first call both pointers are null. The new buttons have no position yet, so a LayOut has
// to follow, as it does in ApplySettingsToMainWindow.
void MainWindow::BuildFolderAndFormatButtons() {
  for (wxBitmapButton* old : {folderButton_, formatButton_}) {
    if (old) old->Destroy();
  }
  folderButton_ = SmallButton(Command::SelectOutputFolder, "OutFolder", "Select Output Folder", outputFolders_);
  formatButton_ = SmallButton(Command::OutputOptions, "OutFormat", "Output Format Options", outputFormats_);
}

// In screen pixels, so callers add it to other pixel sizes before converting or after.
int MainWindow::BarsHeight() const {
  return BarHeight(GetMenuBar()) + BarHeight(GetToolBar()) + BarHeight(GetStatusBar()); }

// The counterpart of SetInnerSize. On an unscaled screen, a client area of 600 x 400 with bars of
// 80 in all gives 600 x 480.
wxSize MainWindow::InnerSize() const {
  const wxSize client = GetClientSize();
  return ToDIP(wxSize(client.x, client.y + BarsHeight()));
}

// Unlike InnerSize, the result is in screen pixels. The bars are measured in pixels already and so
// stay outside FromDIP, while the layout's smallest height has to be converted.
wxSize MainWindow::SmallestInnerSize() const {
  const int bars = BarsHeight();
  const wxToolBar* toolbar = GetToolBar();
  return {std::max(FromDIP(kSmallestInner.x), toolbar ? toolbar->GetBestSize().x : 0),
          std::max(FromDIP(kSmallestInner.y), bars + FromDIP(SmallestLayoutHeight(MeasureControls())))};
}

// The size is cut first, so that the upper bound of each clamp cannot fall below the lower one.
// GetRight is the last pixel inside the area, hence the + 1: on a screen from 0 to 1919, a window
// 600 wide at x = 1800 moves to 1919 + 1 - 600 = 1320. A maximized window is left to the toolkit.
void KeepWindowOnScreen(wxTopLevelWindow& window) {
  if (window.IsMaximized()) return;
  const wxRect area = ScreenAreaOf(window);
  wxRect place = window.GetRect();
  place.width = std::min(place.width, area.width);
  place.height = std::min(place.height, area.height);
  place.x = std::clamp(place.x, area.x, area.GetRight() + 1 - place.width);
  place.y = std::clamp(place.y, area.y, area.GetBottom() + 1 - place.height);
  if (place != window.GetRect()) window.SetSize(place);
}

void MainWindow::KeepOnScreen() { KeepWindowOnScreen(*this); }

// No larger than the screen: a stored size beyond it (or beyond what the
// toolkit's windows can be) is only ever cut back to the screen anyway.
void MainWindow::SetInnerSize(wxSize size) {
  size = FromDIP(size);
  const int bars = BarsHeight();
  const wxSize smallest = SmallestInnerSize();
  const wxRect area = ScreenAreaOf(*this);
  SetMinClientSize(wxSize(smallest.x, smallest.y - bars));
  // The smallest size is applied last and so wins over a screen that is smaller still. Bars come
  // off at the end: a height of 300 with a smallest of 330 and bars of 80 gives a client height of
  // 330 - 80 = 250.
  SetClientSize(std::max(std::min(size.x, area.width), smallest.x),
                std::max(std::min(size.y, area.height), smallest.y) - bars);
}

// The defaults of ControlHeights are the lower bounds, and a control that needs more raises them.
// The folder row stands for the format row as well. Buttons are square, so the longer side counts:
// a best size of 30 x 26 gives 30.
ControlHeights MainWindow::MeasureControls() const {
  ControlHeights heights;
  heights.label = std::max(heights.label, ToDIP(folderLabel_->GetBestSize().y));
  heights.dropDown = std::max(heights.dropDown, ToDIP(outputFolders_->GetBestSize().y));
  const wxSize button = ToDIP(folderButton_->GetBestSize());
  heights.button = std::max({heights.button, button.x, button.y});
  return heights;
}

// The container starts at 0, 0 of the client area, so the boxes hold for its children without any
// shift. The controls must all exist, and the drop-down buttons must be the present ones.
void MainWindow::LayOut() {
  const wxSize client = ToDIP(GetClientSize());
  layout_ = LayoutMainWindow(client.x, client.y, MeasureControls());
  const auto place = [this](wxWindow* control, const Box& box) {
    control->SetSize(wxRect(FromDIP(wxPoint(box.x, box.y)), FromDIP(wxSize(box.width, box.height))));
  };
  place(container_, layout_.container);
  place(fileList_, layout_.fileList);
  fileList_->SetColumnWidth(0, FromDIP(layout_.columnWidth));
  place(folderLabel_, layout_.folderLabel);
  place(outputFolders_, layout_.folderDropDown);
  place(folderButton_, layout_.folderButton);
  place(formatLabel_, layout_.formatLabel);
  place(outputFormats_, layout_.formatDropDown);
  place(formatButton_, layout_.formatButton);
  place(convertButton_, layout_.convertButton);
  Refresh();
}

// The event is not passed on: the frame's own handling would stretch its single child, the
// container, over the whole client area, and so over the strip below it.
void MainWindow::OnSize(wxSizeEvent&) { LayOut(); }

// Each entry carries its position in the edition's list as client data, which SelectedOutputFormat
// reads back. A format the registry does not know is still listed, with empty parentheses. If the
// stored format is not in the list, the first entry is selected; selecting by code sends no event,
// so the setting itself stays as it was.
void MainWindow::FillOutputFormats() {
  outputFormats_->Clear();
  const wxBitmap icon = ListIcon(kFormatIcon);
  int selected = 0;
  const auto& formats = session_.edition.outputFormats;
  for (size_t position = 0; position < formats.size(); ++position) {
    const OutputFormat* format = session_.registry.outputFormats.Find(formats[position]);
    const std::string description = format ? format->description : std::string();
    outputFormats_->Append(ToWx(ToUpper(formats[position]) + " (" + description + ")"), icon,
                           reinterpret_cast<void*>(position));
    if (formats[position] == session_.settings.outputFormat) selected = static_cast<int>(position);
  }
  if (!formats.empty()) outputFormats_->SetSelection(selected);
}

// Fills the drop-down from the remembered folders and selects the one the session uses, or the
// first when that one is not among them. With nothing remembered, the present entries stay.
void MainWindow::RefreshOutputFolders() {
  const std::string& recent = session_.settings.recentOutFolders;
  if (recent.empty()) return;
  outputFolders_->Clear();
  const wxBitmap icon = ListIcon(kFolderIcon);
  int selected = 0;
  const std::vector<std::string> folders = RecentOutputFolders(recent, session_.settings.outFoldersNumber);
  for (size_t i = 0; i < folders.size(); ++i) {
    outputFolders_->Append(ToWx(folders[i]), icon);
    if (folders[i] == session_.outputFolder) selected = static_cast<int>(i);
  }
  if (!folders.empty()) outputFolders_->SetSelection(selected);
}

// The folders are filled in first and then deselected, so a new job offers the recent ones without
// choosing any. Sync has to come after the rows are cleared and before UpdatePreview, which asks
// the file list how many rows there are.
void MainWindow::NewJob() {
  RefreshOutputFolders();
  ResetJobState(session_.job, session_.registry, session_.edition);
  session_.outputFolder.clear();
  rows_.Clear();
  fileList_->Sync();
  UpdateUndo();
  outputFolders_->SetSelection(wxNOT_FOUND);
  SetStatusText(ToWx(session_.Text("General", "Ready")));
  fileList_->SetFocus();
  UpdatePreview();
}

// Both the remembered list and the session's folder are set before the refresh, which reads the
// one for its entries and the other for its selection.
void MainWindow::RememberFolderAndShow(const std::string& folder) {
  RememberOutputFolder(session_.settings.recentOutFolders, folder, session_.settings.outFoldersNumber);
  session_.outputFolder = folder;
  RefreshOutputFolders();
}

void MainWindow::ChooseOutputFolder() {
  std::string start = session_.outputFolder;
  const std::string shown = FromWx(outputFolders_->GetValue());
  // The folder on show takes precedence over the session's as the place where the dialog starts.
  if (!shown.empty()) start = FolderPart(shown);
  const std::vector<std::string> chosen = session_.choosePaths(
      this, {PathDialogKind::Folder, session_.Text("Dialog", "Select Output Folder"), start, {}, {}});
  // Folders are kept with their separator, as the conversion uses them.
  if (!chosen.empty() && IsFolder(chosen.front())) RememberFolderAndShow(WithSeparator(chosen.front()));
  LayOut();
}

wxBitmapBundle MainWindow::SmallIcon(std::string_view key) const {
  return IconBundle(session_.images, session_.images.iconsA, key, kMenuIconSize);
}

// The drop-downs' entries take one bitmap: given several sizes, or one of
// 16 pixels, they show a picture of 16 screen pixels at twice its size on a
// screen scaled twice, stretched and cut off by the entry. A bitmap that
// knows its scale shows its own pixels.
wxBitmap MainWindow::ListIcon(std::string_view key) const {
  return ScaledIcon(session_.images, session_.images.iconsA, key, kMenuIconSize, GetContentScaleFactor());
}

// Changes the pictures of the existing entries instead of filling the lists anew, so texts, client
// data and selections stay.
void MainWindow::PutImagesOnControls() {
  convertButton_->SetBitmap(SetBitmap(session_.images.buttons, "Convert"));
  const wxBitmap folderIcon = ListIcon(kFolderIcon);
  for (unsigned i = 0; i < outputFolders_->GetCount(); ++i) outputFolders_->SetItemBitmap(i, folderIcon);
  const wxBitmap formatIcon = ListIcon(kFormatIcon);
  for (unsigned i = 0; i < outputFormats_->GetCount(); ++i) outputFormats_->SetItemBitmap(i, formatIcon);
}

void MainWindow::ApplySettingsToMainWindow(int outputFormatPosition, UiReloadRequest reload) {
  // Taken before any bar is rebuilt, because it includes their present height. If the bars grow
  // from 80 to 96 in an inner height of 480, the client area goes from 400 to 384 and the window
  // keeps its size.
  const wxSize inner = InnerSize();
  switch (reload) {
    case UiReloadRequest::IconSize:
      // Menus and the small buttons use the fixed kMenuIconSize, so the toolbar is the one part to
      // rebuild here.
      session_.LoadThemes(ThemeSets{false, false, true});
      BuildToolbar();
      break;
    case UiReloadRequest::Theme:
      // The images are loaded first, since the builders below take their icons from the session.
      session_.LoadThemes();
      BuildMenus();
      BuildToolbar();
      BuildFolderAndFormatButtons();
      PutImagesOnControls();
      break;
    case UiReloadRequest::None:
      break;
  }
  if (reload != UiReloadRequest::None) {
    // The window keeps its size and the list area gives or takes what the
    // new bars take or give, once the toolkit has measured them.
    CallAfter([this, inner] {
      SetInnerSize(inner);
      LayOut();
    });
  }
  // A position outside the list, such as -1, leaves the selection alone.
  if (outputFormatPosition >= 0 && outputFormatPosition < static_cast<int>(outputFormats_->GetCount())) {
    outputFormats_->SetSelection(outputFormatPosition);
  }
  if (static_cast<int>(outputFolders_->GetCount()) != session_.settings.outFoldersNumber) RefreshOutputFolders();
  LayOut();
}

void MainWindow::Perform(Command command) {
  static constexpr Handler kHandlers[] = {
      {Command::New, &MainWindow::NewJob},
      {Command::Exit, &MainWindow::CloseWindow},
      {Command::SelectInputFiles, &MainWindow::ShowAddInputChooser},
      {Command::SelectOutputFolder, &MainWindow::ChooseOutputFolder},
      {Command::ImportInputFiles, &MainWindow::ImportListFile},
      {Command::ExportInputFiles, &MainWindow::ExportListFile},
      {Command::Copy, &MainWindow::CopySelectedPaths},
      {Command::Delete, &MainWindow::DeleteSelectedRows},
      {Command::Undo, &MainWindow::UndoLast},
      {Command::SelectAll, &MainWindow::SelectAllRows},
      {Command::Convert, &MainWindow::StartConversion},
      {Command::Preferences, &MainWindow::OpenPreferences},
      {Command::OutputOptions, &MainWindow::OpenOutputOptions},
      {Command::CustomConverter, &MainWindow::FindConverter},
      {Command::Manual, &MainWindow::OpenManualPage},
      {Command::SendFeedback, &MainWindow::WriteFeedback},
      {Command::VisitHomepage, &MainWindow::OpenHomepage},
      {Command::CheckForNewVersion, &MainWindow::CheckForNewVersion},
      {Command::About, &MainWindow::ShowAboutBox},
      {Command::Preview, &MainWindow::ShowPreview},
      {Command::ExportProfile, &MainWindow::ExportSettingsAsProfile},
      {Command::ImportProfile, &MainWindow::ImportProfile},
  };
  // Commands of the list are dropped unless the list has had a click or key press and holds the
  // focus now, so their shortcuts do not act on the rows while another control is in use.
  if (IsListCommand(command) && !(listShortcuts_ && wxWindow::FindFocus() == fileList_)) return;
  const auto handler = std::find_if(std::begin(kHandlers), std::end(kHandlers),
                                    [command](const Handler& h) { return h.command == command; });
  // A command without an entry in the table does nothing.
  if (handler != std::end(kHandlers)) (this->*handler->run)();
}

void MainWindow::CloseWindow() { Close(); }

void MainWindow::OpenPreferences() { ShowPreferences(kGeneralCategory); }

void MainWindow::OpenOutputOptions() { ShowPreferences(kOutputCategory); }

void MainWindow::ShowPreferences(int category) {
  // An open preview shows the values being edited, before OK.
  const PreferencesResult result = PreferencesWindow::Open(
      *this, session_, category, [this](const Settings& shown) { UpdatePreview(shown); }, preview_);
  if (!result.accepted) return;
  // Undo of an import would take these changes back too.
  if (undoable_ == Undoable::Import) RememberForUndo(Undoable::None);
  UpdateUndo();
  ApplySettingsToMainWindow(result.outputFormatPosition, result.reload);
  // Comes last, because the preview takes its format from the drop-down, which the call above may
  // just have changed.
  UpdatePreview();
}

void MainWindow::ShowPreview() {
  if (!preview_) {
    preview_ = new PreviewWindow(this, session_, convertButton_->GetScreenRect());
    // Destroy events of child windows travel up to the preview as well, so the pointer is cleared
    // only when the preview itself is going. After that, the next call makes a new window.
    preview_->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
      if (event.GetEventObject() == preview_) preview_ = nullptr;
      event.Skip();
    });
  }
  // Shown before the update, which skips a hidden preview.
  preview_->Show();
  preview_->Raise();
  UpdatePreview();
}

// The preview follows the selected row (the first row when none is) and the
// settings of this moment.
void MainWindow::UpdatePreview() { UpdatePreview(session_.settings); }

void MainWindow::UpdatePreview(const Settings& settings) {
  if (!preview_ || !preview_->IsShown()) return;
  if (fileList_->Count() == 0) {
    preview_->ShowFile(std::nullopt);
    return;
  }
  const std::vector<size_t> selected = fileList_->SelectedRows();
  // Row 0 exists here, since an empty list has returned above.
  const std::string& path = fileList_->Path(selected.empty() ? 0 : selected.front());
  const std::string* relative = session_.job.inputs.files.Find(path);
  PreviewOrder order{settings,
                     {path, relative ? *relative : std::string(), std::string(Trim(FromWx(outputFolders_->GetValue()))),
                      SelectedOutputFormat(), session_.job.masks}};
  preview_->ShowFile(std::move(order));
}

void MainWindow::FindConverter() { ShowFindConverter(*this, session_); }

void MainWindow::OpenManualPage() { OpenManual(session_); }

void MainWindow::WriteFeedback() { SendFeedback(session_); }

void MainWindow::OpenHomepage() { VisitHomepage(session_); }

void MainWindow::CheckForNewVersion() { CheckForUpdate(session_); }

void MainWindow::ShowAboutBox() { ShowAbout(*this, session_); }

void MainWindow::OnCommand(wxCommandEvent& event) {
  // Ids that belong to no command are ignored.
  if (const std::optional<Command> command = CommandOfWindowId(event.GetId())) Perform(*command);
}

void MainWindow::OnListEvent(wxEvent& event) {
  // Nothing in the handlers here sets this back, so one event is enough. Skip then lets the list
  // do its own work, such as selecting the row.
  listShortcuts_ = true;
  event.Skip();
}

void MainWindow::OnListContextMenu(wxContextMenuEvent&) {
  // Without a selected row no menu opens. A chosen entry comes back as a menu event and goes
  // through OnCommand like the others.
  if (fileList_->GetSelectedItemCount() > 0) PopupMenu(contextMenu_.get());
}

void MainWindow::OnOutputFolderChosen(wxCommandEvent&) { session_.outputFolder = FromWx(outputFolders_->GetValue()); }

// Uses the position stored with the entry, not the place of the entry in the drop-down. The result
// is empty when nothing is selected or the position lies beyond the edition's list.
std::string MainWindow::SelectedOutputFormat() const {
  const int selected = outputFormats_->GetSelection();
  if (selected == wxNOT_FOUND) return {};
  const auto position = reinterpret_cast<size_t>(outputFormats_->GetClientData(static_cast<unsigned>(selected)));
  const auto& formats = session_.edition.outputFormats;
  return position < formats.size() ? formats[position] : std::string();
}

void MainWindow::OnOutputFormatChosen(wxCommandEvent&) {
  const std::string format = SelectedOutputFormat();
  // An empty result never replaces the stored format.
  if (!format.empty()) session_.settings.outputFormat = format;
}

// A minimized window records nothing, and a maximized one only that it is maximized, so the last
// normal size and place remain for the next start. The size is stored in units of 96 dots per
// inch, the place as the toolkit gives it, which is how the constructor reads them.
void MainWindow::RecordWindowState() {
  Settings& settings = session_.settings;
  if (IsIconized()) return;
  if (IsMaximized()) {
    settings.isMaximized = 1;
    return;
  }
  settings.isMaximized = 0;
  const wxSize inner = InnerSize();
  settings.width = inner.x;
  settings.height = inner.y;
  const wxPoint place = GetPosition();
  settings.x = place.x;
  settings.y = place.y;
  if (preview_ && preview_->IsShown()) preview_->RecordPlace();
}

// Each pass asks whatever is still open to end and looks again 20 milliseconds later; the first
// pass that finds nothing closes the window. A work window is tested before the dialogs, so it is
// asked to finish its work and is not simply cancelled.
void MainWindow::EndOnRequest() {
  bool working = CancelNativeDialogs();
  for (wxWindow* window : wxTopLevelWindows) {
    if (auto* work = dynamic_cast<WorkWindow*>(window); work && work->IsShown()) {
      work->EndWhenDone();
      working = true;
    } else if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog && dialog->IsModal()) {
      dialog->EndModal(wxID_CANCEL);
      working = true;
    }
  }
  // Closed only once no window of its own runs an event loop inside it.
  if (working) {
    // The timer fires once and each pass starts it anew, so the waiting stops by itself when there
    // is nothing left to end.
    endTimer_.StartOnce(20);
    return;
  }
  Close();
}

void MainWindow::OnClose(wxCloseEvent&) {
  // The state is read while the window still has its size and place. Destroy deletes a top-level
  // window later, once pending events are done, so returning from this handler is still valid.
  RecordWindowState();
  Destroy();
}

}  // namespace quillmark
