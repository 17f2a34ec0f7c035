/*
 * Keeps the rows on show and the job's file map in step. Append only adds rows, because the map
 * already holds the files by then; Clear and Delete change both, and Undo puts both back from the
 * copy Delete made. Append and Clear drop that copy, since it describes a list that no longer
 * exists.
 */
#include "ui/main/input_rows.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace quillmark {

void InputRows::Append(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  ForgetUndo();
  rows_.insert(rows_.end(), paths.begin(), paths.end());
}

void InputRows::Clear() {
  ForgetUndo();
  rows_.clear();
  inputs_.files.Clear();
  inputs_.largeFiles.clear();
}

std::optional<size_t> InputRows::Delete(const std::vector<size_t>& selected) {
  // Copied before anything is erased. An empty selection keeps the earlier copy, so Undo still
  // works after it.
  if (!selected.empty()) undo_ = Removed{inputs_.files, rows_, selected};
  std::unordered_set<std::string_view> removed;
  // The set holds views into `rows_`, which must stay in place until EraseIf has run.
  for (const size_t row : selected) removed.insert(rows_[row]);
  inputs_.files.EraseIf([&](const std::string& path, const std::string&) { return removed.contains(path); });
  std::vector<std::string> kept;
  kept.reserve(rows_.size() - selected.size());
  size_t next = 0;
  for (size_t row = 0; row < rows_.size(); ++row) {
    if (next < selected.size() && selected[next] == row) {
      ++next;
    } else {
      kept.push_back(std::move(rows_[row]));
    }
  }
  rows_ = std::move(kept);
  if (rows_.empty()) return std::nullopt;
  // Where the last removed row was once those before it had gone.
  const size_t place = selected.empty() ? 0 : selected.back() - (selected.size() - 1);
  // With rows 3 and 4 of five removed, the place is 4 - 1 = 3, cut to 2, the last row left.
  return std::min(place, rows_.size() - 1);
}

std::vector<size_t> InputRows::Undo() {
  if (!undo_) return {};
  inputs_.files = std::move(undo_->files);
  rows_ = std::move(undo_->rows);
  std::vector<size_t> selected = std::move(undo_->selected);
  undo_.reset();
  return selected;
}

std::string InputRows::Text(const std::vector<size_t>& selected) const {
  std::string text;
  for (const size_t row : selected) text += (text.empty() ? "" : "\r\n") + rows_[row];
  return text;
}

}  // namespace quillmark
