#include "platform/clock.h"

#include <ctime>

namespace quillmark {

int32_t LocalNowSeconds() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return static_cast<int32_t>(now + local.tm_gmtoff);
}

}  // namespace quillmark
