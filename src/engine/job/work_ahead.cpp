/*
 * Turns the record's counts into limits on taking files.
 */
#include "engine/job/work_ahead.h"

#include <algorithm>

namespace quillmark {

size_t WorkAhead::MostStagedAhead() const { return std::max(Window(), std::min(kLongestWindow, openFiles / 4)); }

size_t WorkAhead::Room() const {
  const size_t ahead = waitingBytes < kWaitingBudget ? MostStagedAhead() : Window();
  const size_t limit = std::min(committed + ahead, told + std::max(Window(), 2 * writeBatch));
  // The window can narrow below what is already taken; the unsigned difference would wrap.
  return limit > taken ? limit - taken : 0;
}

}  // namespace quillmark
