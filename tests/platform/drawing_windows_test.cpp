#include "platform/drawing.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// Until the Windows build has its drawing module, nothing is drawn and the
// reason names the module the program looked for beside itself, as on
// Linux without its module.
TEST(DrawingOnWindows, WithoutItsModuleNothingIsDrawnAndTheReasonSaysWhy) {
  EXPECT_TRUE(InstalledFace("Arial").empty());
  EXPECT_NE(DrawingUnavailableReason().find("quillmark-drawing.dll"), std::string::npos)
      << DrawingUnavailableReason();
}

}  // namespace
}  // namespace quillmark
