#include "platform/scratch_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace quillmark {
namespace {

// Bytes put anywhere come back as they were, a read beyond them fails,
// and nothing is left in the folder once the file goes; a folder that
// cannot hold it gives way to the system's.
TEST(ScratchFile, HoldsBytesAnywhereAndLeavesNothing) {
  const test::TempFolder folder;
  for (const std::string& where : {folder.Path(), folder / "missing", std::string()}) {
    SCOPED_TRACE(where);
    {
      ScratchFile scratch;
      ASSERT_TRUE(scratch.Open(where));
      const std::string far = "far away", near = "near";
      ASSERT_TRUE(scratch.Write(uint64_t{3} << 20, far.data(), far.size()));
      ASSERT_TRUE(scratch.Write(5, near.data(), near.size()));
      std::string back(far.size(), '\0');
      EXPECT_TRUE(scratch.Read(uint64_t{3} << 20, back.data(), back.size()));
      EXPECT_EQ(back, far);
      EXPECT_TRUE(scratch.Read(5, back.data(), near.size()));
      EXPECT_EQ(back.substr(0, near.size()), near);
      EXPECT_FALSE(scratch.Read((uint64_t{3} << 20) + 4, back.data(), back.size()));
      ScratchFile moved = std::move(scratch);
      EXPECT_TRUE(moved.Read(5, back.data(), near.size()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  }
}

}  // namespace
}  // namespace quillmark
