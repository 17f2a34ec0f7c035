/*
 * Pins down the format tables and the lookups made on them: bucket numbers, map contents, accepted
 * extensions, bit depths and the filter text for the open dialog. BucketOf decides the order in
 * which a BucketMap is walked, and that order shows in the extension list and from there in the
 * filter. A change to the hash or to insertion therefore alters visible text as well as lookups.
 */
#include "engine/formats/format_registry.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// The ascending numbers for rle, dib and bmp are what puts the default extensions in that order in
// the tests below.
TEST(FormatRegistry, BucketsFollowTheWindowsHash) {
  EXPECT_EQ(BucketOf("rle"), 107u);
  EXPECT_EQ(BucketOf("dib"), 157u);
  EXPECT_EQ(BucketOf("bmp"), 165u);
}

TEST(FormatRegistry, MapsHoldEveryFormat) {
  const FormatRegistry registry = BuildFormatRegistry();
  EXPECT_EQ(registry.outputFormats.Size(), 20u);
  EXPECT_EQ(registry.inputFormats.Size(), 79u);
  ASSERT_NE(registry.outputFormats.Find("jpg"), nullptr);
  EXPECT_EQ(registry.outputFormats.Find("jpg")->formatNumber, 2);
  EXPECT_EQ(registry.inputFormats.Find("apm")->description, "Aldus Placeable Metafile");
  EXPECT_EQ(registry.inputFormats.Find("apm")->group, "wmf");
  EXPECT_EQ(registry.inputFormats.Find("rwl")->group, "raw");
}

TEST(FormatRegistry, AcceptedExtensionsFollowTheMapOrder) {
  const FormatRegistry registry = BuildFormatRegistry();
  EXPECT_EQ(AcceptedInputExtensions(registry, Edition{}),
            (std::vector<std::string>{"rle", "dib", "bmp"}));
  // The first list names input groups and the second output formats. The tiff extensions come
  // first because tiff is listed first, and the hash order applies only within a group, so bmp is
  // last of the five.
  const Edition two{{"tiff", "bmp"}, {"jpg"}};
  const auto accepted = AcceptedInputExtensions(registry, two);
  ASSERT_EQ(accepted.size(), 5u);
  EXPECT_EQ(accepted[4], "bmp");  // grouped by the edition's list
}

TEST(FormatRegistry, BucketMapWalksNewestFirstWithinABucket) {
  BucketMap<int> map;
  // Three keys that share a bucket.
  std::vector<std::string> sameBucket;
  // The first key found is k0 itself, so sameBucket[0] is the oldest entry of the shared bucket
  // once all are inserted.
  for (int i = 0; sameBucket.size() < 3; ++i) {
    const std::string key = "k" + std::to_string(i);
    if (BucketOf(key) == BucketOf("k0")) sameBucket.push_back(key);
  }
  for (size_t i = 0; i < sameBucket.size(); ++i) map.Insert(sameBucket[i], static_cast<int>(i));
  map.Insert("bmp", 9);
  EXPECT_FALSE(map.Insert(sameBucket[0], 7));  // replaced in place
  std::vector<std::string> order;
  for (const auto& [key, value] : map) order.push_back(key);
  std::vector<std::string> expected{sameBucket[2], sameBucket[1], sameBucket[0]};
  // Buckets are walked by ascending number, so the entry for bmp goes before or after the three as
  // a block.
  expected.insert(BucketOf("bmp") < BucketOf("k0") ? expected.begin() : expected.end(), "bmp");
  EXPECT_EQ(order, expected);
  EXPECT_EQ(*map.Find(sameBucket[0]), 7);

  // This key sits in the middle of its bucket, so both neighbours must remain reachable. A second
  // erase reports that nothing was there.
  EXPECT_TRUE(map.Erase(sameBucket[1]));
  EXPECT_FALSE(map.Erase(sameBucket[1]));
  order.clear();
  for (const auto& [key, value] : map) order.push_back(key);
  std::erase(expected, sameBucket[1]);
  EXPECT_EQ(order, expected);
  EXPECT_EQ(*map.Find(sameBucket[2]), 2);  // found after its neighbour moved
  EXPECT_EQ(map.Size(), 3u);
  map.Clear();
  EXPECT_TRUE(map.begin() == map.end());
}

TEST(FormatRegistry, OutputFormatsAndBitDepths) {
  const FormatRegistry registry = BuildFormatRegistry();
  const Edition edition;
  // The edition decides which formats are offered, and names are matched by case. Bit depths are
  // looked up in the registry alone, and an unknown format yields false.
  EXPECT_TRUE(IsOutputFormat(edition, "jpg"));
  EXPECT_FALSE(IsOutputFormat(edition, "JPG"));
  EXPECT_FALSE(IsOutputFormat(edition, "png"));
  for (const int depth : {0, 8, 24}) EXPECT_TRUE(IsValidBitDepth(registry, "jpg", depth)) << depth;
  for (const int depth : {16, 32, 2, 4}) EXPECT_FALSE(IsValidBitDepth(registry, "jpg", depth)) << depth;
  EXPECT_TRUE(IsValidBitDepth(registry, "tiff", 96));
  EXPECT_FALSE(IsValidBitDepth(registry, "pcx", 8));  // no registry entry
}

TEST(FormatRegistry, OpenFileFilter) {
  const FormatRegistry registry = BuildFormatRegistry();
  // The combined pattern keeps the order of the accepted list, while the entry for the bitmap
  // group lists its extensions alphabetically.
  EXPECT_EQ(OpenFileFilter(registry, AcceptedInputExtensions(registry, Edition{}),
                           "All Supported Files", "All Files"),
            "All Supported Files|*.rle;*.dib;*.bmp|Windows or OS/2 Bitmap|*.bmp;*.dib;*.rle|"
            "All Files (*.*)|*.*");
}

}  // namespace
}  // namespace quillmark
