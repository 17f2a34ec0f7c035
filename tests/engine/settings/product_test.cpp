/*
 * Checks the version text, which drops a last digit of zero (290 gives 2.9, 291 gives 2.9.1), and
 * the filling of numbered placeholders, which are matched without regard to case.
 */
#include "engine/settings/product.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

TEST(Product, VersionText) {
  EXPECT_EQ(VersionText(290), "2.9");
  EXPECT_EQ(VersionText(291), "2.9.1");
  EXPECT_EQ(VersionText(300), "3.0");
  EXPECT_EQ(VersionText(305), "3.0.5");
  EXPECT_EQ(ProductTitle(), "Quillmark 2.9");
}

TEST(Product, FillPlaceholders) {
  const std::string text = "Files converted: %s1% of %s2%";
  EXPECT_EQ(FillPlaceholders(text, "3", "5"), "Files converted: 3 of 5");
  // An empty value leaves its placeholder standing instead of erasing it.
  EXPECT_EQ(FillPlaceholders(text, "3", ""), "Files converted: 3 of %s2%");
  EXPECT_EQ(FillPlaceholders("%S1%/%s1%", "a"), "a/a");
  // A value holding a later placeholder gets it filled too.
  EXPECT_EQ(FillPlaceholders("%s1%", "<%s2%>", "x"), "<x>");
  EXPECT_EQ(FillPlaceholders("", "x"), "");
}

}  // namespace
}  // namespace quillmark
