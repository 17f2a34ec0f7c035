#pragma once

#include <chrono>
#include <string>

// Asking a web server for a small text file over plain HTTP/1.0, with the
// whole exchange bounded in time.
namespace quillmark {

inline constexpr std::chrono::milliseconds kFetchLimit{10'000};

// The first three characters, spaces around them removed, of the body of
// the answer to "GET path HTTP/1.0" sent to the address's host and port
// (80 when it names none) with the user agent (a browser's when empty).
// At most 2,048 bytes of the answer are read; the status and headers are
// not looked at. Empty on any failure, and after `limit` whatever the
// server does.
std::string FetchVersionText(const std::string& address, const std::string& agent,
                             std::chrono::milliseconds limit = kFetchLimit);

}  // namespace quillmark
