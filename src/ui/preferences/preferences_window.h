#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <functional>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/settings/settings.h"
#include "ui/preferences/pages.h"
#include "ui/preferences/preference_row.h"
#include "ui/preferences/row_binding.h"
#include "ui/session.h"

class wxScrolledWindow;
class wxStaticText;
class wxTreeCtrl;
class wxTreeEvent;
class wxWindow;

// The preferences window: nine pages of rows that edit the settings record.
// It is filled from the settings when it opens; OK writes every row back
// and saves the settings file; Defaults resets everything after asking;
// Cancel, Escape and the close box change nothing (except colours and fonts
// added to their lists, which stay). It hands back what happened for its
// owner to apply.
namespace quillmark {

struct PreferencesResult {
  bool accepted = false;  // OK or Defaults: the settings changed and were saved
  UiReloadRequest reload = UiReloadRequest::None;
  int outputFormatPosition = 0;  // in the output format list
};

// Told the settings as the rows show them while they are edited (a moment
// after the last change), and the stored settings again on Cancel.
using EditWatcher = std::function<void(const Settings& shown)>;

class PreferencesWindow : public wxDialog {
 public:
  // Built hidden and filled, showing the page of `category` (0 to 8).
  PreferencesWindow(wxWindow& owner, WindowSession& session, int category, EditWatcher watcher = {});
  ~PreferencesWindow() override;

  // Shows the window until it is closed, its owner disabled meanwhile;
  // placed clear of `beside` (the preview showing the edits) where the
  // screen has the room.
  static PreferencesResult Open(wxWindow& owner, WindowSession& session, int category, EditWatcher watcher = {},
                                const wxWindow* beside = nullptr);

  // The settings with every row stored as it shows now, the stored ones
  // left as they are.
  Settings ShownSettings() const;

  // The buttons.
  void Accept();
  void ResetToDefaults();
  const PreferencesResult& Result() const { return result_; }

  using Row = PreferenceRow;

  int ShownCategory() const { return category_; }
  void ShowCategory(int category);
  Row* FindRow(const FieldMember& member) const;
  wxWindow* Page(int category) const;
  wxWindow* Panel(std::string_view name) const;
  wxTreeCtrl* Categories() const { return categories_; }
  wxStaticText* Caption() const { return caption_; }
  // Runs what follows from a change of the row, as an edit of it would.
  void RowChanged(Row& row);

 private:
  void BuildFrame();
  void MeasureGrid();
  void BuildPages();
  void BuildRows(wxWindow* parent, std::span<const RowSpec> rows, int firstTop);
  wxScrolledWindow* BuildPanel(wxWindow* page, std::string_view name, std::span<const RowSpec> rows);
  void BuildFormatPanels(wxWindow* page, const PageSpec& spec, bool output);
  void Fill();
  void ApplyRules(Row& row);
  bool DatesAreValid();
  void SetReloadRequest();
  void Finish(int code, bool accepted);
  void OnCategory(wxTreeEvent& event);

  WindowSession& session_;
  Settings& settings_;
  std::unique_ptr<RowContext> context_;
  PreferencesResult result_;
  EditWatcher watcher_;
  wxTimer editPause_;  // the watcher hears of edits once they pause
  wxTreeCtrl* categories_ = nullptr;
  wxStaticText* caption_ = nullptr;
  wxWindow* pageArea_ = nullptr;
  std::vector<wxWindow*> pages_;
  std::vector<std::pair<std::string, wxScrolledWindow*>> panels_;
  std::vector<std::unique_ptr<PreferenceRow>> rows_;
  // The rows of the output format panels, made here: each starts with the
  // bit depth of its format.
  std::deque<std::vector<RowSpec>> formatRows_;
  int category_ = 0;
};

}  // namespace quillmark
