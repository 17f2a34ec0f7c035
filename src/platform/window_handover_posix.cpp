#include "platform/window_handover.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/instance_lock.h"
#include "platform/paths.h"

namespace quillmark {
namespace {

// The socket's address, or none when its path does not fit one.
bool Address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// Beside the lock file, named as it is.
std::string SocketPath(std::string name) {
  const std::string folder = InstanceLockFolder();
  if (folder.empty()) return {};
  for (char& c : name) {
    if (c == ' ' || c == '/') c = '-';
  }
  return folder + name + ".window";
}

// Whether the far end of the connection runs as this user.
bool SameUser(int connection) {
  ucred peer{};
  socklen_t length = sizeof peer;
  return getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == geteuid();
}

// The paths of a hand-over, NUL after each: the absolute ones that name
// something.
std::vector<std::string> HandedPaths(const std::string& bytes) {
  std::vector<std::string> paths;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos && paths.size() < kMaxHandedPaths;
       start = end + 1) {
    std::string path = bytes.substr(start, end - start);
    if (path.starts_with('/') && PathExists(path)) paths.push_back(std::move(path));
  }
  return paths;
}

}  // namespace

HandoverListener::HandoverListener(const std::string& name, std::function<void(std::vector<std::string>)> handed)
    : path_(SocketPath(name)), handed_(std::move(handed)) {
  sockaddr_un address{};
  if (!Address(path_, address) || pipe2(wake_, O_CLOEXEC) != 0) return;
  socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_ < 0) return;
  // One left by a window that ended without removing it.
  unlink(path_.c_str());
  // Made for the owner alone from the start.
  const mode_t previous = umask(0177);
  const bool bound = bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  umask(previous);
  if (!bound || listen(socket_, 8) != 0) {
    close(socket_);
    socket_ = -1;
    return;
  }
  thread_ = std::thread([this] { Accept(); });
}

HandoverListener::~HandoverListener() {
  if (thread_.joinable()) {
    const char stop = 0;
    if (write(wake_[1], &stop, 1) < 0) shutdown(socket_, SHUT_RDWR);
    thread_.join();
  }
  if (socket_ >= 0) {
    close(socket_);
    unlink(path_.c_str());
  }
  for (const int end : wake_) {
    if (end >= 0) close(end);
  }
}

struct HandoverListener::Handover {
  int connection;
  std::chrono::steady_clock::time_point deadline;
  std::string bytes;
};

// Reads every hand-over side by side, each within its own deadline: what a
// sender that stalls or never closes has sent by then is all it hands.
void HandoverListener::Accept() {
  using Clock = std::chrono::steady_clock;
  std::vector<Handover> handovers;
  while (true) {
    std::vector<pollfd> waited{{socket_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    int timeout = -1;
    for (const Handover& handover : handovers) {
      waited.push_back({handover.connection, POLLIN, 0});
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(handover.deadline - Clock::now()).count();
      timeout = std::max(0, timeout < 0 ? static_cast<int>(left) : std::min(timeout, static_cast<int>(left)));
    }
    if (poll(waited.data(), waited.size(), timeout) < 0 && errno != EINTR) break;
    if (waited[1].revents) break;
    std::vector<Handover> open;
    for (size_t i = 0; i < handovers.size(); ++i) {
      const bool more = (waited[i + 2].revents == 0 || Read(handovers[i])) && Clock::now() < handovers[i].deadline;
      if (more) {
        open.push_back(std::move(handovers[i]));
      } else {
        Hand(handovers[i]);
      }
    }
    handovers = std::move(open);
    if (waited[0].revents == 0) continue;
    const int connection = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) continue;
    if (!SameUser(connection) || handovers.size() >= kMostHandovers) {
      close(connection);
      continue;
    }
    handovers.push_back({connection, Clock::now() + std::chrono::milliseconds(kHandoverMilliseconds), {}});
  }
  for (const Handover& handover : handovers) close(handover.connection);
}

bool HandoverListener::Read(Handover& handover) {
  char buffer[65536];
  const ssize_t got = read(handover.connection, buffer, sizeof buffer);
  if (got < 0) return errno == EAGAIN || errno == EINTR;
  handover.bytes.append(buffer, static_cast<size_t>(got));
  return got > 0 && handover.bytes.size() < kMaxHandedBytes;
}

void HandoverListener::Hand(Handover& handover) {
  close(handover.connection);
  std::vector<std::string> paths = HandedPaths(handover.bytes);
  if (!paths.empty()) handed_(std::move(paths));
}

bool HandOverPaths(const std::string& name, const std::vector<std::string>& paths) {
  sockaddr_un address{};
  if (paths.empty() || !Address(SocketPath(name), address)) return false;
  const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connection < 0) return false;
  // A window that does not take the files in time is not waited for:
  // connecting and each write give up after the hand-over's time.
  const timeval patience{kHandoverMilliseconds / 1000, 0};
  setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
  bool sent = connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  for (size_t i = 0; sent && i < paths.size(); ++i) {
    const std::string piece = paths[i] + '\0';
    sent = write(connection, piece.data(), piece.size()) == static_cast<ssize_t>(piece.size());
  }
  close(connection);
  return sent;
}

}  // namespace quillmark
