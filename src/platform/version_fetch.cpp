#include "platform/version_fetch.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/nameser.h>
#include <resolv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>

#include "platform/text.h"

namespace quillmark {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kAnswerBytes = 2048;
constexpr std::string_view kDefaultAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en)";

struct Address {
  std::string host;
  std::string port = "80";
  std::string path = "/";
};

// "scheme://host:port/path": the scheme is not used, the request goes over
// plain TCP.
Address SplitAddress(std::string_view address) {
  if (const size_t scheme = address.find("://"); scheme != std::string_view::npos) address.remove_prefix(scheme + 3);
  Address parts;
  const size_t slash = address.find('/');
  std::string_view authority = address.substr(0, slash);
  if (slash != std::string_view::npos) parts.path = "/" + std::string(address.substr(slash + 1));
  if (const size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    parts.port = authority.substr(colon + 1);
    authority = authority.substr(0, colon);
  }
  parts.host = authority;
  return parts;
}

class Socket {
 public:
  explicit Socket(int descriptor) : descriptor_(descriptor) {}
  ~Socket() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int Get() const { return descriptor_; }

 private:
  int descriptor_;
};

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// The name looked up on the calling thread, the resolver's waits for its
// name servers bounded by what is left of the exchange's time: a resolver
// that never answers gives up in time, and no thread is left behind.
using AddressList = std::shared_ptr<addrinfo>;
std::optional<AddressList> Resolve(const Address& address, Clock::time_point deadline) {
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
  if (getaddrinfo(address.host.c_str(), address.port.c_str(), &hints, &list) != 0 || !list) return std::nullopt;
  return AddressList(list, freeaddrinfo);
}

// A connected socket, or -1.
int Connect(const addrinfo& candidate, Clock::time_point deadline) {
  const int descriptor = socket(candidate.ai_family, candidate.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                candidate.ai_protocol);
  if (descriptor < 0) return -1;
  if (connect(descriptor, candidate.ai_addr, candidate.ai_addrlen) != 0 && errno != EINPROGRESS) {
    close(descriptor);
    return -1;
  }
  pollfd waiting{descriptor, POLLOUT, 0};
  int error = 0;
  socklen_t length = sizeof error;
  if (poll(&waiting, 1, MillisecondsLeft(deadline)) != 1 ||
      getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

bool SendAll(int descriptor, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    pollfd waiting{descriptor, POLLOUT, 0};
    if (poll(&waiting, 1, MillisecondsLeft(deadline)) != 1) return false;
    const ssize_t sent = send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno != EAGAIN && errno != EINTR) return false;
    if (sent > 0) bytes.remove_prefix(static_cast<size_t>(sent));
  }
  return true;
}

// The answer until the server closes, the buffer is full or time is up.
std::string Receive(int descriptor, Clock::time_point deadline) {
  std::array<char, kAnswerBytes> buffer{};
  size_t filled = 0;
  while (filled < buffer.size()) {
    pollfd waiting{descriptor, POLLIN, 0};
    if (poll(&waiting, 1, MillisecondsLeft(deadline)) != 1) break;
    const ssize_t received = recv(descriptor, buffer.data() + filled, buffer.size() - filled, 0);
    if (received < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (received <= 0) break;
    filled += static_cast<size_t>(received);
  }
  const std::string_view text(buffer.data(), filled);
  return std::string(text.substr(0, text.find('\0')));
}

std::string VersionOfAnswer(std::string_view answer) {
  const size_t start = answer.find("\r\n\r\n");
  if (start == std::string_view::npos) return {};
  std::string_view body = answer.substr(start + 4);
  body = body.substr(0, body.find("\r\n\r\n"));
  return std::string(Trim(body).substr(0, 3));
}

}  // namespace

std::string FetchVersionText(const std::string& address, const std::string& agent,
                             std::chrono::milliseconds limit) {
  if (address.empty()) return {};
  const Clock::time_point deadline = Clock::now() + limit;
  const Address parts = SplitAddress(address);
  const std::optional<AddressList> candidates = Resolve(parts, deadline);
  if (!candidates) return {};
  for (const addrinfo* candidate = candidates->get(); candidate; candidate = candidate->ai_next) {
    const Socket connection(Connect(*candidate, deadline));
    if (connection.Get() < 0) continue;
    const std::string request = "GET " + parts.path + " HTTP/1.0\r\nHost: " + parts.host +
                                "\r\nAccept: */*\r\nUser-Agent: " +
                                (agent.empty() ? std::string(kDefaultAgent) : agent) +
                                "\r\nConnection: close\r\n\r\n";
    if (!SendAll(connection.Get(), request, deadline)) return {};
    return VersionOfAnswer(Receive(connection.Get(), deadline));
  }
  return {};
}

}  // namespace quillmark
