#pragma once

#include <wx/listctrl.h>

#include <string>
#include <unordered_map>
#include <vector>

// The main window's list of input files: one row per file, in the order
// they were added. The rows are drawn on demand, so a hundred thousand of
// them cost no more to show than ten.
namespace quillmark {

class FileList : public wxListView {
 public:
  FileList(wxWindow* parent, wxPoint place, wxSize size);

  void Append(const std::vector<std::string>& paths);
  void Clear();
  size_t Count() const { return rows_.size(); }
  const std::string& Path(size_t row) const { return rows_[row]; }
  const std::vector<std::string>& Paths() const { return rows_; }

  std::vector<long> SelectedRows() const;
  void SelectOnly(long row);
  void SelectAllRows();
  void DeselectAll();
  // Removes the rows (ascending) from the list, in one pass.
  void RemoveRows(const std::vector<long>& rows);

  // Marks files that failed in the last conversion, with the reason shown
  // when the pointer rests on the row; an empty map takes the marks away.
  void MarkFailures(std::unordered_map<std::string, std::string> reasons, const wxBitmap& icon);
  const std::string* FailureOf(size_t row) const;

 private:
  wxString OnGetItemText(long item, long column) const override;
  int OnGetItemImage(long item) const override;
  void OnPointerMoved(wxMouseEvent& event);

  std::vector<std::string> rows_;
  std::unordered_map<std::string, std::string> failures_;  // path -> reason
  long tipRow_ = -1;
};

}  // namespace quillmark
