#include "platform/memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillmark {
namespace {

constexpr size_t kMiB = size_t{1} << 20;

TEST(PictureMemory, BlocksComeAlignedAndZeroedAndAreReused) {
  auto* first = static_cast<unsigned char*>(PictureMemory::Take(3 * kMiB));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % (2 * kMiB), 0u);
  // Dirties the whole block, so that the zero check after the second Take proves reuse clears old
  // contents.
  std::memset(first, 0xAB, 3 * kMiB);
  EXPECT_TRUE(PictureMemory::Return(first));
  EXPECT_FALSE(PictureMemory::Return(first));  // already given back

  // The same block serves the next picture of that size, cleared again.
  auto* second = static_cast<unsigned char*>(PictureMemory::Take(3 * kMiB - 5));
  // A request 5 bytes short of 3 MiB still gets the same block, so sizes need not match exactly
  // for reuse.
  EXPECT_EQ(second, first);
  EXPECT_TRUE(std::all_of(second, second + 3 * kMiB - 5, [](unsigned char byte) { return byte == 0; }));
  auto* third = PictureMemory::Take(3 * kMiB);  // while the first is lent
  EXPECT_NE(third, second);
  EXPECT_TRUE(PictureMemory::Return(second));
  EXPECT_TRUE(PictureMemory::Return(third));
}

TEST(PictureMemory, SmallSizesAndForeignAddressesAreLeftAlone) {
  EXPECT_EQ(PictureMemory::Take(PictureMemory::kSmallest - 1), nullptr);
  int local = 0;
  EXPECT_FALSE(PictureMemory::Return(&local));
  EXPECT_FALSE(PictureMemory::Return(nullptr));
}

// A view of a picture starts at its pixels too: only the picture's own
// handle gives them back.
TEST(PictureMemory, OnlyTheHolderGivesABlockBack) {
  void* block = PictureMemory::Take(2 * kMiB);
  ASSERT_NE(block, nullptr);
  const int picture = 0, view = 0;
  PictureMemory::Hold(block, &picture);
  EXPECT_FALSE(PictureMemory::Return(block, &view));
  EXPECT_FALSE(PictureMemory::Return(block));
  EXPECT_TRUE(PictureMemory::Return(block, &picture));
}

}  // namespace
}  // namespace quillmark
