#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/job/job.h"

// The main window's list of input files without its control: the rows in
// the order their files were added, the job's input list they stand for,
// and what the last Delete took, which Undo brings back once, until the
// list changes otherwise.
namespace quillmark {

class InputRows {
 public:
  explicit InputRows(InputList& inputs) : inputs_(inputs) {}

  const std::vector<std::string>& Rows() const { return rows_; }
  size_t Count() const { return rows_.size(); }

  // Shows files the input list gained.
  void Append(const std::vector<std::string>& paths);
  // Empties the rows and the input list.
  void Clear();
  // Removes the selected rows (ascending) and their files, in one pass; the
  // row to select then, where the last removed one was, if any is left.
  std::optional<size_t> Delete(const std::vector<size_t>& selected);
  bool CanUndo() const { return undo_.has_value(); }
  // Brings back what the last Delete took, in its places; the rows to
  // select, those it took.
  std::vector<size_t> Undo();
  void ForgetUndo() { undo_.reset(); }
  // The paths of the selected rows, a line each, as the clipboard takes them.
  std::string Text(const std::vector<size_t>& selected) const;

 private:
  struct Removed {
    BucketMap<std::string> files;
    std::vector<std::string> rows;
    std::vector<size_t> selected;
  };

  InputList& inputs_;
  std::vector<std::string> rows_;
  std::optional<Removed> undo_;
};

}  // namespace quillmark
