/*
 * Passes each finished file on, then redraws one status line in place on standard error, and wipes
 * that line on destruction so that later output starts on an empty one.
 */
#include "cli/terminal_progress.h"

#include <cstdio>
#include <string_view>

#include "platform/clock.h"

namespace quillmark {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Back to the start of the line and clear it.
constexpr const char* kClearLine = "\r\033[K";

}  // namespace

// With no time elapsed the rate is 0, which avoids a division by zero and leaves out the time
// left. For 50 of 200 files after 10 seconds the rate is 5.0 files/s, and 150 / 5 * 1000 gives
// 30000 ms left.
std::string ProgressLine(int32_t done, int32_t total, int32_t failed, std::chrono::milliseconds elapsed) {
  const double seconds = static_cast<double>(elapsed.count()) / 1000.0;
  const double rate = seconds > 0 ? done / seconds : 0;
  std::string line = "Converted " + std::to_string(done) + " of " + std::to_string(total);
  if (failed > 0) line += ", " + std::to_string(failed) + " failed";
  char perSecond[32];
  std::snprintf(perSecond, sizeof perSecond, ", %.1f files/s", rate);
  line += perSecond;
  if (rate > 0) {
    const auto left = static_cast<int64_t>((total - done) / rate * 1000.0);
    line += ", " + FormatDuration(left) + " left";
  }
  return line;
}

TerminalProgress::TerminalProgress(JobEvents& next, int32_t total) : ForwardingEvents(next), total_(total) {}

TerminalProgress::~TerminalProgress() {
  if (shown_) std::fputs(kClearLine, stderr);
}

void TerminalProgress::FileDone(const FileOutcome& outcome) {
  ForwardingEvents::FileDone(outcome);
  ++done_;
  if (!outcome.written && !outcome.skipped) ++failed_;
  const Clock::time_point now = Clock::now();
  // The last file is drawn even within the interval, so the line ends on the full total.
  if (now - drawn_ < kRedrawInterval && done_ < total_) return;
  drawn_ = now;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start_);
  std::fprintf(stderr, "%s%s", kClearLine, ProgressLine(done_, total_, failed_, elapsed).c_str());
  std::fflush(stderr);
  shown_ = true;
}

}  // namespace quillmark
