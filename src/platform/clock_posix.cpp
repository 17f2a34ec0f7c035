/*
 * Converts between instants and calendar times with the reentrant C library calls, which fill a
 * local structure instead of shared static storage.
 */
#include "platform/clock.h"

#include <ctime>

namespace quillmark {

std::tm LocalCalendar(std::time_t instant) {
  std::tm local{};
  localtime_r(&instant, &local);
  return local;
}

std::tm UtcCalendar(std::time_t instant) {
  std::tm utc{};
  gmtime_r(&instant, &utc);
  return utc;
}

std::time_t UtcInstant(std::tm calendar) { return timegm(&calendar); }

}  // namespace quillmark
