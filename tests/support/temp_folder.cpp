#include "support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/path_text.h"

namespace quillmark::test {

TempFolder::TempFolder() {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("quillmark-test-" + std::to_string(random()));
    // A new folder, made for this test alone; one of that name is left to its owner.
    std::error_code failed;
    if (std::filesystem::create_directory(path, failed)) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all, failed);
      const std::u8string native = path.u8string();
      path_.assign(native.begin(), native.end());
      return;
    }
  }
  throw std::runtime_error("cannot create a temp folder");
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports failure without throwing, as a destructor must not
  // throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// In the system's own spelling, as the program writes paths: "/" inside
// the name stands for the separator.
std::string TempFolder::operator/(std::string_view name) const {
  std::string path = path_ + PathSeparator() + std::string(name);
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(path_.size()), path.end(), '/', PathSeparator());
  return path;
}

namespace {

// Names are UTF-8 on every system: on Windows a narrow name would be read
// in the ANSI code page.
std::filesystem::path Utf8Path(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

}  // namespace

std::string TempFolder::Write(std::string_view name, std::string_view content) const {
  const std::string path = *this / name;
  std::filesystem::create_directories(Utf8Path(path).parent_path());
  std::ofstream(Utf8Path(path), std::ios::binary) << content;
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(Utf8Path(path), std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::vector<std::vector<std::string>> FixtureRows(const std::string& name) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(ReadFile(std::string(QUILLMARK_FIXTURES) + "/" + name));
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string>& row = rows.emplace_back();
    std::istringstream fields(line);
    // "a\t\tb" gives three fields with an empty one between; an empty line gives a row without
    // fields.
    for (std::string field; std::getline(fields, field, '\t');) row.push_back(field);
  }
  return rows;
}

}  // namespace quillmark::test
