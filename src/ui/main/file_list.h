#pragma once

#include <wx/listctrl.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "ui/main/input_rows.h"

// The control that shows the main window's list of input files: one row
// per file of its rows, drawn on demand, so a hundred thousand of them
// cost no more to show than ten.
namespace quillmark {

class FileList : public wxListView {
 public:
  FileList(wxWindow* parent, wxPoint place, wxSize size, const InputRows& rows);

  // Shows the rows as they stand now, none selected.
  void Sync();
  size_t Count() const { return rows_.Count(); }
  const std::string& Path(size_t row) const { return rows_.Rows()[row]; }
  const std::vector<std::string>& Paths() const { return rows_.Rows(); }

  std::vector<size_t> SelectedRows() const;
  void SelectOnly(long row);
  // Selects the rows, the first of them with the focus.
  void SelectRows(const std::vector<size_t>& rows);
  void SelectAllRows();
  void DeselectAll();

  // Marks files that failed in the last conversion, with the reason shown
  // when the pointer rests on the row; an empty map takes the marks away.
  void MarkFailures(std::unordered_map<std::string, std::string> reasons, const wxBitmap& icon);
  const std::string* FailureOf(size_t row) const;

 private:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  void OnPointerMoved(wxMouseEvent& event);

  const InputRows& rows_;
  std::unordered_map<std::string, std::string> failures_;  // path -> reason
  long tipRow_ = -1;
};

}  // namespace quillmark
