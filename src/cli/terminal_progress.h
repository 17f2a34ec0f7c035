#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "engine/job/job_events.h"

// The live progress line of a conversion on a terminal: files done of the
// total, failures, rate and time left, drawn on standard error at most ten
// times a second and cleared at the end. Passes every event on.
namespace quillmark {

class TerminalProgress : public ForwardingEvents {
 public:
  TerminalProgress(JobEvents& next, int32_t total);
  ~TerminalProgress() override;
  TerminalProgress(const TerminalProgress&) = delete;
  TerminalProgress& operator=(const TerminalProgress&) = delete;

  void FileDone(const FileOutcome& outcome) override;

 private:
  using Clock = std::chrono::steady_clock;

  const int32_t total_;
  int32_t done_ = 0;
  int32_t failed_ = 0;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point drawn_{};
  bool shown_ = false;
};

// The line itself, for `done` of `total` files after `elapsed`.
std::string ProgressLine(int32_t done, int32_t total, int32_t failed, std::chrono::milliseconds elapsed);

}  // namespace quillmark
