#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/nameser.h>
#include <resolv.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/web_exchange.h"

namespace quillmark {

// Nothing to start on Linux.
WebSession::WebSession() : ready_(true) {}
WebSession::~WebSession() = default;

WebSocket::~WebSocket() {
  if (Open()) close(static_cast<int>(native_));
}

std::vector<PeerAddress> Resolve(const std::string& host, const std::string& port, WebClock::time_point deadline) {
  // The resolver's settings are this thread's own.
  if (res_init() == 0) {
    const int servers = std::max(1, _res.nscount);
    _res.retrans = std::max(1, MillisecondsLeft(deadline) / 1000 / (2 * servers));
    _res.retry = 1;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  std::vector<PeerAddress> peers;
  if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0 || !list) return peers;
  for (const addrinfo* found = list; found; found = found->ai_next) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(found->ai_addr);
    peers.push_back({found->ai_family, found->ai_socktype, found->ai_protocol, {bytes, bytes + found->ai_addrlen}});
  }
  freeaddrinfo(list);
  return peers;
}

intptr_t Connect(const PeerAddress& peer, WebClock::time_point deadline) {
  const int descriptor = socket(peer.family, peer.type | SOCK_NONBLOCK | SOCK_CLOEXEC, peer.protocol);
  if (descriptor < 0) return WebSocket::kNone;
  const auto* address = reinterpret_cast<const sockaddr*>(peer.bytes.data());
  if (connect(descriptor, address, static_cast<socklen_t>(peer.bytes.size())) != 0 && errno != EINPROGRESS) {
    close(descriptor);
    return WebSocket::kNone;
  }
  pollfd waiting{descriptor, POLLOUT, 0};
  int error = 0;
  socklen_t length = sizeof error;
  if (poll(&waiting, 1, MillisecondsLeft(deadline)) != 1 ||
      getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    close(descriptor);
    return WebSocket::kNone;
  }
  return descriptor;
}

bool SendAll(const WebSocket& socket, std::string_view bytes, WebClock::time_point deadline) {
  const auto descriptor = static_cast<int>(socket.Native());
  while (!bytes.empty()) {
    pollfd waiting{descriptor, POLLOUT, 0};
    if (poll(&waiting, 1, MillisecondsLeft(deadline)) != 1) return false;
    const ssize_t sent = send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (sent > 0) bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

std::string Receive(const WebSocket& socket, WebClock::time_point deadline, size_t most) {
  const auto descriptor = static_cast<int>(socket.Native());
  std::string buffer(most, '\0');
  size_t filled = 0;
  while (filled < most) {
    pollfd waiting{descriptor, POLLIN, 0};
    if (poll(&waiting, 1, MillisecondsLeft(deadline)) != 1) break;
    const ssize_t received = recv(descriptor, buffer.data() + filled, most - filled, 0);
    if (received < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (received <= 0) break;
    filled += static_cast<size_t>(received);
  }
  buffer.resize(filled);
  return buffer.substr(0, buffer.find('\0'));
}

}  // namespace quillmark
