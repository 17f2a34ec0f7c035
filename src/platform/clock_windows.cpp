/*
 * Converts between instants and calendar times with Microsoft's runtime, whose localtime_s and
 * gmtime_s take the result first.
 */
#include "platform/clock.h"

#include <ctime>

namespace quillmark {

std::tm LocalCalendar(std::time_t instant) {
  std::tm local{};
  localtime_s(&local, &instant);
  return local;
}

std::tm UtcCalendar(std::time_t instant) {
  std::tm utc{};
  gmtime_s(&utc, &instant);
  return utc;
}

std::time_t UtcInstant(std::tm calendar) { return _mkgmtime(&calendar); }

}  // namespace quillmark
