#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The system's sockets for a short web exchange bounded in time: for the
// platform layer's version fetch alone.
namespace quillmark {

using WebClock = std::chrono::steady_clock;
inline constexpr size_t kAnswerBytes = 2048;

int MillisecondsLeft(WebClock::time_point deadline);

// The system's sockets, ready while it lives (Winsock's start on Windows).
class WebSession {
 public:
  WebSession();
  ~WebSession();
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;
  bool Ready() const { return ready_; }

 private:
  bool ready_ = false;
};

// One address a name was found at, as the system's calls take it.
struct PeerAddress {
  int family = 0;
  int type = 0;
  int protocol = 0;
  std::vector<unsigned char> bytes;
};

// The addresses of the host, looked up on the calling thread within what
// is left of the time: a resolver that never answers gives up in time,
// and no thread is left behind.
std::vector<PeerAddress> Resolve(const std::string& host, const std::string& port, WebClock::time_point deadline);

class WebSocket {
 public:
  explicit WebSocket(intptr_t native) : native_(native) {}
  ~WebSocket();
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;
  bool Open() const { return native_ != kNone; }
  intptr_t Native() const { return native_; }

  static constexpr intptr_t kNone = -1;

 private:
  intptr_t native_;
};

// A connected socket, or WebSocket::kNone.
intptr_t Connect(const PeerAddress& peer, WebClock::time_point deadline);
bool SendAll(const WebSocket& socket, std::string_view bytes, WebClock::time_point deadline);
// The answer until the server closes, `most` bytes came or time is up; up
// to its first zero byte.
std::string Receive(const WebSocket& socket, WebClock::time_point deadline, size_t most);

}  // namespace quillmark
