#pragma once

#include <wx/dialog.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "ui/preferences/pages.h"
#include "ui/preferences/preference_row.h"
#include "ui/session.h"

class wxScrolledWindow;
class wxStaticText;
class wxTreeCtrl;
class wxTreeEvent;
class wxWindow;

// The preferences window: nine pages of rows that edit the settings record.
// It is filled from the settings when it opens; OK writes every row back,
// saves the settings file and has the main window apply the changes;
// Defaults resets everything after asking; Cancel, Escape and the close box
// change nothing (except colours and fonts added to their lists, which stay).
namespace quillmark {

class MainWindow;

class PreferencesWindow : public wxDialog {
 public:
  // Built hidden and filled, showing the page of `category` (0 to 8).
  PreferencesWindow(MainWindow& owner, WindowSession& session, int category);
  ~PreferencesWindow() override;

  // Shows the window until it is closed; the main window is disabled
  // meanwhile.
  static void Open(MainWindow& owner, WindowSession& session, int category);

  // The buttons.
  void Accept();
  void ResetToDefaults();

  using Row = PreferenceRow;

  int ShownCategory() const { return category_; }
  void ShowCategory(int category);
  Row* FindRow(std::string_view key, std::string_view section = {}) const;
  wxWindow* Page(int category) const;
  wxWindow* Panel(std::string_view name) const;
  wxTreeCtrl* Categories() const { return categories_; }
  wxStaticText* Caption() const { return caption_; }
  // Runs what follows from a change of the row, as an edit of it would.
  void RowChanged(Row& row);

 private:
  struct Grid;

  void BuildFrame();
  void BuildPages();
  void BuildRows(wxWindow* parent, std::span<const RowSpec> rows, const Grid& grid, int firstRow);
  wxScrolledWindow* BuildPanel(wxWindow* page, std::string_view name, std::span<const RowSpec> rows, int top);
  void BuildFormatPanels(wxWindow* page, const PageSpec& spec, bool output);
  void AddControls(Row& row, wxWindow* parent, int top);
  void Fill();
  void FillRow(Row& row);
  void StoreRow(Row& row);
  void ApplyRules(Row& row);
  void PairSlider(Row& row, bool fromTrack);
  void PickColour(Row& row);
  void PickListColour(Row& row);
  void PickFont(Row& row);
  void PickImage(Row& row);
  bool DatesAreValid();
  void SetReloadRequest();
  void Finish(int code);
  void OnCategory(wxTreeEvent& event);

  MainWindow& owner_;
  WindowSession& session_;
  Settings& settings_;
  wxTreeCtrl* categories_ = nullptr;
  wxStaticText* caption_ = nullptr;
  wxWindow* pageArea_ = nullptr;
  std::vector<wxWindow*> pages_;
  std::vector<std::pair<std::string, wxScrolledWindow*>> panels_;
  std::vector<std::unique_ptr<PreferenceRow>> rows_;
  // The rows of the output format panels, made here: each starts with the
  // bit depth of its format.
  std::deque<std::string> formatKeys_;
  std::deque<std::vector<RowSpec>> formatRows_;
  std::unique_ptr<Grid> grid_;
  int category_ = 0;
};

}  // namespace quillmark
