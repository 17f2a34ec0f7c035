/*
 * Loads a module's entry and calls it, then makes a temporary folder holding a copy of that module
 * the current one and expects the copy not to load.
 */
#include "platform/module.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"

namespace quillmark {
namespace {

// A module comes from the program's folder alone: one of the same name in
// the current folder is never loaded.
TEST(ModulesOnWindows, OnlyTheProgramsFolderIsSearched) {
  std::string failure;
  void* entry = LoadModuleEntry("quillmark-test-module", "QuillmarkTestEntry", failure);
  ASSERT_NE(entry, nullptr) << failure;
  EXPECT_EQ(reinterpret_cast<int (*)()>(entry)(), 42);
  EXPECT_EQ(LoadModuleEntry("quillmark-test-module", "NoSuchEntry", failure), nullptr);
  EXPECT_NE(failure.find("has no NoSuchEntry"), std::string::npos);

  const std::filesystem::path planted = std::filesystem::temp_directory_path() / "quillmark-planted";
  std::filesystem::create_directories(planted);
  // The copy is a working module under a new name, so it would load and answer if the current
  // folder were searched; overwriting copes with one left by a run that broke off.
  std::filesystem::copy_file(ProgramFolder() + ModuleFileName("quillmark-test-module"),
                             planted / ModuleFileName("quillmark-planted-module"),
                             std::filesystem::copy_options::overwrite_existing);
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(planted);
  failure.clear();
  EXPECT_EQ(LoadModuleEntry("quillmark-planted-module", "QuillmarkTestEntry", failure), nullptr);
  EXPECT_NE(failure.find(ProgramFolder()), std::string::npos) << failure;
  // Windows does not remove a folder while it is a process's current one, so this comes before the
  // removal.
  std::filesystem::current_path(before);
  std::filesystem::remove_all(planted);
}

}  // namespace
}  // namespace quillmark
