#include "ui/main/file_list.h"

#include <algorithm>

#include "ui/wx_text.h"

namespace quillmark {
namespace {

constexpr int kIconSide = 16;

// Control characters (a new line in a file name, say) would break the row.
wxString RowText(const std::string& path) {
  wxString text = ToWx(path);
  for (auto it = text.begin(); it != text.end(); ++it) {
    if (*it < 0x20) *it = wxUniChar(0xFFFD);
  }
  return text;
}

}  // namespace

FileList::FileList(wxWindow* parent, wxPoint place, wxSize size, const InputRows& rows)
    : wxListView(parent, wxID_ANY, place, size, wxLC_REPORT | wxLC_VIRTUAL), rows_(rows) {
  for (wxWindow* part : GetChildren()) part->Bind(wxEVT_MOTION, &FileList::OnPointerMoved, this);
}

void FileList::Sync() {
  DeselectAll();
  SetItemCount(static_cast<long>(rows_.Count()));
  if (rows_.Count() == 0) {
    // No mark, no room for one, and no reason left on a row's tip.
    MarkFailures({}, wxNullBitmap);
    tipRow_ = -1;
    for (wxWindow* part : GetChildren()) part->UnsetToolTip();
  }
  Refresh();
}

std::vector<size_t> FileList::SelectedRows() const {
  std::vector<size_t> rows;
  for (long row = GetFirstSelected(); row != -1; row = GetNextSelected(row)) rows.push_back(static_cast<size_t>(row));
  return rows;
}

void FileList::SelectRows(const std::vector<size_t>& rows) {
  DeselectAll();
  for (const size_t row : rows) Select(static_cast<long>(row));
  if (!rows.empty()) Focus(static_cast<long>(rows.front()));
}

void FileList::DeselectAll() {
  // A row of -1 stands for every row of a virtual list.
  SetItemState(-1, 0, wxLIST_STATE_SELECTED);
}

void FileList::SelectOnly(long row) {
  DeselectAll();
  if (row < 0 || row >= static_cast<long>(rows_.Count())) return;
  Select(row);
  Focus(row);
}

void FileList::SelectAllRows() {
  // A row of -1 stands for every row of a virtual list.
  SetItemState(-1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
}

void FileList::MarkFailures(std::unordered_map<std::string, std::string> reasons, const wxBitmap& icon) {
  failures_ = std::move(reasons);
  // Without marks the rows take no room for an icon.
  wxImageList* icons = nullptr;
  if (!failures_.empty() && icon.IsOk()) {
    // Rows without a mark show an empty one, so that all texts line up.
    icons = new wxImageList(kIconSide, kIconSide);
    wxImage blank(kIconSide, kIconSide);
    blank.InitAlpha();
    std::fill_n(blank.GetAlpha(), kIconSide * kIconSide, 0);
    icons->Add(wxBitmap(blank));
    icons->Add(icon);
  }
  AssignImageList(icons, wxIMAGE_LIST_SMALL);
  Refresh();
}

const std::string* FileList::FailureOf(size_t row) const {
  if (row >= rows_.Count()) return nullptr;
  const auto found = failures_.find(rows_.Rows()[row]);
  return found == failures_.end() ? nullptr : &found->second;
}

wxString FileList::OnGetItemText(long item, long) const {
  return item >= 0 && static_cast<size_t>(item) < rows_.Count() ? RowText(rows_.Rows()[item]) : wxString();
}

int FileList::OnGetItemImage(long item) const {
  if (!GetImageList(wxIMAGE_LIST_SMALL)) return -1;
  return FailureOf(static_cast<size_t>(item)) ? 1 : 0;
}

void FileList::OnPointerMoved(wxMouseEvent& event) {
  event.Skip();
  // The rows are drawn by the part below the column header.
  auto* part = static_cast<wxWindow*>(event.GetEventObject());
  for (const wxWindow* other : GetChildren()) {
    if (other->GetPosition().y > part->GetPosition().y) return;
  }
  int flags = 0;
  const long row = HitTest(event.GetPosition(), flags);
  if (row == tipRow_) return;
  tipRow_ = row;
  const std::string* reason = row >= 0 ? FailureOf(static_cast<size_t>(row)) : nullptr;
  part->SetToolTip(reason ? ToWx(*reason) : wxString());
}

}  // namespace quillmark
