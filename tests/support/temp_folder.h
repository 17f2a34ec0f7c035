#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark::test {

// A fresh folder under the system's temp folder, removed with its content.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return path_; }
  // Path of `name` inside the folder.
  std::string operator/(std::string_view name) const;
  // Writes a file inside the folder, creating the folders on its way, and
  // returns its path.
  std::string Write(std::string_view name, std::string_view content) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

// The rows of a fixture file of tests/fixtures/: one row a line, its
// fields separated by tabs.
std::vector<std::vector<std::string>> FixtureRows(const std::string& name);

}  // namespace quillmark::test
